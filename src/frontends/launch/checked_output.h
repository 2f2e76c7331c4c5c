#pragma once
// Standard output that owns up to a failed write. A full disk or a closed
// reader must not leave a cut-off file behind an exit status of 0: every
// program writes its standard output through one CheckedOutput and ends
// with finishOutput, which flushes it and turns a failed write into a
// message with the system's reason and exit status 2.
#include <array>
#include <ostream>
#include <streambuf>
#include <string_view>

namespace lumavorn::launch {

inline constexpr int kExitOutputFailed = 2;

class CheckedOutput : private std::streambuf {
  public:
    explicit CheckedOutput(int fd);
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    std::ostream& stream() { return stream_; }
    // Writes out what is buffered; false once any write has failed.
    bool flush();
    // The errno of the first failed write, 0 while none has failed.
    int failure() const { return failure_; }

  private:
    int overflow(int c) override;
    int sync() override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    bool writeOut(const char* data, std::size_t count);
    bool drain();

    int fd_;
    int failure_ = 0;
    std::array<char, 8192> buffer_{};
    std::ostream stream_{this};
};

// Flushes `output`; a failed write is reported on `err` as
// "PROGRAM: standard output: REASON" and turns `status` into
// kExitOutputFailed (unless it already says worse).
int finishOutput(CheckedOutput& output, std::string_view program, int status, std::ostream& err);

}  // namespace lumavorn::launch
