#pragma once
// Points the process's standard error (fd 2) at /dev/null for the life of
// the object, so nothing an audio library prints lands on the game screen.
namespace lumavorn {

class StderrToNull {
  public:
    StderrToNull();
    ~StderrToNull();
    StderrToNull(const StderrToNull&) = delete;
    StderrToNull& operator=(const StderrToNull&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace lumavorn
