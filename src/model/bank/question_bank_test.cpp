/*
 * Drives QuestionBank against real files, links, pipes and process limits, because its rules are
 * mostly about how the file system answers. Helpers build records whose text names their own
 * place, so a read from a wrong offset or file shows up in the comparison. Failures arrive as a
 * thrown FatalError, which fatalMessage turns into a string to compare. The later tests go without
 * the file system and check the errno mapping and the splitting of records directly.
 */
#include "bank/question_bank.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bank/question_picker.h"
#include "console/failure_sites.h"
#include "console/messages.h"
#include "console/program_end.h"
#include "support/bank_folder.h"

namespace lumavorn {

using ::lumavorn::testing::BankFolder;
namespace {

namespace fs = std::filesystem;

// Pads with blanks, not zero bytes, so that stored padding can be told from the zeros that readAt
// leaves past the end of a file.
std::string field(std::string_view text, std::size_t width) {
    std::string bytes(text);
    bytes.resize(width, ' ');
    return bytes;
}

// n records whose fields name their file, record and slot, e.g. "Q7", "A7-2".
std::string questionFile(int records) {
    std::string bytes;
    for (int n = 1; n <= records; ++n) bytes += field("Q" + std::to_string(n), kRecordBytes);
    return bytes;
}

// firstSlot is 1 for vorn2.dat and 3 for vorn3.dat. For example, answerFile(2, 3) gives A1-3,
// A1-4, A2-3, A2-4: four fields of 64 bytes, or two records.
std::string answerFile(int records, int firstSlot) {
    std::string bytes;
    for (int n = 1; n <= records; ++n) {
        for (int slot = firstSlot; slot < firstSlot + 2; ++slot) {
            bytes += field("A" + std::to_string(n) + "-" + std::to_string(slot), kAnswerBytes);
        }
    }
    return bytes;
}

// ftruncate sets the length without writing data. O_TRUNC first drops what an earlier case left
// under the same name. A failed ASSERT here leaves this helper only, not the test that called it.
void makeSparse(const fs::path& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// Runs the action and returns the message of its fatal error. The text is copied out because the
// error object ends with the handler. An action that succeeds gives "(no failure)", which then
// shows in the failed comparison. Other exception types pass through.
std::string fatalMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalError& error) {
        EXPECT_EQ(error.module, FailureModule::Bank);
        return error.message;
    }
    return "(no failure)";
}

class QuestionBankFiles : public ::testing::Test {
  protected:
    // The order of these two matters: bank is built from folder.path(), so folder must come first.
    // Destruction runs the other way, so the bank closes its descriptors before the folder object
    // ends.
    BankFolder folder;
    QuestionBank bank{folder.path()};
};

TEST_F(QuestionBankFiles, MissingFilesAreCreatedEmptyAndStay) {
    folder.writeFile("vorn1.dat", "");
    // The mask can only be read by setting another, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);

    EXPECT_EQ(bank.openBank(), 0.0f);
    bank.closeBank();

    for (std::string_view name : kBankFileNames) {
        SCOPED_TRACE(std::string(name));
        struct stat info {};
        ASSERT_EQ(::stat((folder / name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
    }
    struct stat created {};
    // vorn3.dat is looked at because openBank made it; vorn1.dat was written by the test itself.
    ASSERT_EQ(::stat((folder / "vorn3.dat").c_str(), &created), 0);
    // openBank asks for mode 0644 and the system clears the bits of the mask: 022 leaves 0644, 077
    // leaves 0600.
    EXPECT_EQ(created.st_mode & 0777, 0644 & ~mask);
}

TEST_F(QuestionBankFiles, RecordCountComesFromTheQuestionFileSizeAlone) {
    struct Case {
        std::size_t questionBytes;
        std::size_t answerBytes;
        float count;
    };
    // The answer sizes disagree with the question sizes on purpose. A part of a record counts as a
    // fraction: 100 / 128 is 0.78125 and 25650 / 128 is 200.390625. These values are exact in a
    // float, so they can be compared with EXPECT_EQ.
    const std::vector<Case> cases = {
        {0, 1280, 0.0f},        {100, 0, 0.78125f},          {128, 12800, 1.0f},
        {25600, 19200, 200.0f}, {25650, 25600, 200.390625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questionBytes);
        folder.writeFile("vorn1.dat", std::string(c.questionBytes, 'Q'));
        folder.writeFile("vorn2.dat", std::string(c.answerBytes, 'A'));
        EXPECT_EQ(bank.openBank(), c.count);
        bank.closeBank();
    }
}

TEST_F(QuestionBankFiles, ReadRecordSplitsTheThreeFilesIntoFields) {
    folder.writeFile("vorn1.dat", questionFile(3));
    folder.writeFile("vorn2.dat", answerFile(3, 1));
    folder.writeFile("vorn3.dat", answerFile(3, 3));
    ASSERT_EQ(bank.openBank(), 3.0f);

    // Goes back, jumps ahead and repeats a record. Each read works out its own offset for pread,
    // so the result must not depend on the record read before.
    for (int n : {2, 1, 3, 2}) {
        SCOPED_TRACE(n);
        bank.readRecord(n);
        const std::string tag = std::to_string(n);
        EXPECT_EQ(bank.record().questionText, field("Q" + tag, 128));
        for (int slot = 1; slot <= 4; ++slot) {
            EXPECT_EQ(bank.record().answers[slot - 1],
                      field("A" + tag + "-" + std::to_string(slot), 64));
        }
    }
}

TEST_F(QuestionBankFiles, BytesPastTheEndOfAFileReadAsZero) {
    // 200 questions; the first answer file stops after 150 records and 10 bytes.
    folder.writeFile("vorn1.dat", questionFile(200));
    // The file is 150 * 128 + 10 = 19210 bytes long, so record 151, at offset 19200, has ten bytes
    // of its first answer and nothing of its second.
    folder.writeFile("vorn2.dat", answerFile(150, 1) + "0123456789");
    folder.writeFile("vorn3.dat", answerFile(200, 3));
    ASSERT_EQ(bank.openBank(), 200.0f);

    bank.readRecord(150);
    EXPECT_EQ(bank.record().answers[1], field("A150-2", 64));

    bank.readRecord(151);
    EXPECT_EQ(bank.record().answers[0], "0123456789" + std::string(54, '\0'));
    EXPECT_EQ(bank.record().answers[1], std::string(64, '\0'));
    EXPECT_EQ(bank.record().answers[2], field("A151-3", 64));

    // Record 175 starts at offset 22272, past the end of vorn2.dat, so both of its answers are
    // zeros while vorn3.dat still supplies the other two.
    bank.readRecord(175);
    EXPECT_EQ(bank.record().answers[0], std::string(64, '\0'));
    EXPECT_EQ(bank.record().answers[3], field("A175-4", 64));

    bank.readRecord(201);  // wholly beyond every file
    EXPECT_EQ(bank.record().questionText, std::string(128, '\0'));
}

TEST_F(QuestionBankFiles, TheFilesAreNeverChanged) {
    // The question file ends in 7 bytes of a sixth record and the last answer file is one record
    // short, so reading records 1 to 6 also covers incomplete and absent records.
    const std::string questions = questionFile(5) + "partial";
    const std::string first = answerFile(5, 1);
    const std::string second = answerFile(4, 3);
    folder.writeFile("vorn1.dat", questions);
    folder.writeFile("vorn2.dat", first);
    folder.writeFile("vorn3.dat", second);
    struct stat before {};
    ASSERT_EQ(::stat((folder / "vorn1.dat").c_str(), &before), 0);

    for (int game = 0; game < 2; ++game) {
        bank.openBank();
        for (int n = 1; n <= 6; ++n) bank.readRecord(n);
        bank.closeBank();
    }

    EXPECT_EQ(folder.readFile("vorn1.dat"), questions);
    EXPECT_EQ(folder.readFile("vorn2.dat"), first);
    EXPECT_EQ(folder.readFile("vorn3.dat"), second);
    struct stat after {};
    ASSERT_EQ(::stat((folder / "vorn1.dat").c_str(), &after), 0);
    // The modification time would give away a write that put the same bytes back, which the
    // content checks above cannot see.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(QuestionBankFiles, CloseBankCanBeCalledOnEveryPath) {
    bank.closeBank();  // before any open
    folder.writeFile("vorn1.dat", questionFile(2));
    EXPECT_EQ(bank.openBank(), 2.0f);
    bank.closeBank();
    // The first close set each descriptor to -1, so this one has nothing to close. Without that
    // reset it could close a number the process had since given to another file.
    bank.closeBank();
    EXPECT_FALSE(bank.isOpen());
    EXPECT_EQ(bank.openBank(), 2.0f);  // and it opens again afterwards
    bank.readRecord(2);
    EXPECT_EQ(bank.record().questionText, field("Q2", 128));
}

// Sparse files: the size is all that counts, so none of these allocates or
// reads anything.
TEST_F(QuestionBankFiles, LargeBanksMeetTheAskedFlagsLimit) {
    struct Case {
        off_t bytes;
        std::string_view failure;  // empty: accepted
    };
    // The flag table has entries 0 to 16383, so 16,383 records is the largest bank it takes.
    // Larger counts fail in two ways: as a subscript while the rounded count is at most 32,767,
    // and as an overflow beyond it. off_t{5} makes the shift happen in off_t, since five gigabytes
    // do not fit an int.
    const std::vector<Case> cases = {
        {2'097'024, ""},                             // 16,383 records
        {2'097'088, messages::SubscriptOutOfRange},  // 16,383.5 rounds to 16,384
        {4'194'176, messages::SubscriptOutOfRange},  // 32,767 records
        {4'194'240, messages::Overflow},             // 32,767.5 rounds to 32,768
        {off_t{5} << 30, messages::Overflow},        // five gigabytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        makeSparse(folder / "vorn1.dat", c.bytes);
        GameState state;
        state.recordCount = bank.openBank();
        EXPECT_EQ(state.recordCount, static_cast<float>(static_cast<double>(c.bytes) / 128));
        try {
            initAskedFlags(state);
            // Reached only when initAskedFlags returned normally, so a case that names a failure
            // fails here.
            EXPECT_EQ(c.failure, "");
            // 16,383 records need 16,384 entries, because records count from 1 and entry 0 is kept
            // as well.
            EXPECT_EQ(state.askedFlags.size(), 16384u);
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, c.failure);
        }
        bank.closeBank();
    }
}

TEST_F(QuestionBankFiles, PathsThatAreNotUsableFilesAreFatal) {
    struct Case {
        std::string name;
        std::function<void(const BankFolder&)> arrange;
    };
    // These reach the same message by different routes. The folders and the pipe can be opened,
    // and are then refused because they are not regular files. The looping link already fails in
    // stat. The link to a missing path goes to createMissing, where O_EXCL refuses the taken name
    // and the second open finds no target.
    const std::vector<Case> cases = {
        {"a folder as the question file",
         [](const BankFolder& f) { fs::create_directory(f / "vorn1.dat"); }},
        {"a folder as the last answer file",
         [](const BankFolder& f) { fs::create_directory(f / "vorn3.dat"); }},
        {"a pipe as the question file",
         [](const BankFolder& f) { ASSERT_EQ(::mkfifo((f / "vorn1.dat").c_str(), 0644), 0); }},
        {"a link that loops",
         [](const BankFolder& f) { fs::create_symlink("vorn2.dat", f / "vorn2.dat"); }},
        {"a missing file that cannot be created",
         [](const BankFolder& f) { fs::create_symlink("no/such/folder", f / "vorn2.dat"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder own;
        c.arrange(own);
        // Declared after own, so it is destroyed first. When vorn3.dat is the one refused, the
        // first two files are already open, and this destructor closes them.
        QuestionBank local(own.path());
        EXPECT_EQ(fatalMessage([&] { local.openBank(); }), messages::PathFileAccessError);
    }
}

// A link whose target is missing would make the game create that target
// wherever the link points: a missing file is only ever made as a new file of
// the bank's own folder, so such a link is a file that cannot be created.
TEST_F(QuestionBankFiles, LinksToMissingFilesAreNeverFollowedToCreateTheirTarget) {
    BankFolder elsewhere;
    struct Case {
        std::string_view name;
        std::string target;  // relative: beside the link
        fs::path made;       // where a followed link would have created it
    };
    // The first two targets are absolute paths in another folder. The third is relative and
    // resolves beside the link, in a folder that does not exist until the loop makes it, so its
    // path is left empty here and worked out there.
    const std::vector<Case> cases = {
        {"vorn1.dat", (elsewhere / "questions").string(), elsewhere / "questions"},
        {"vorn2.dat", (elsewhere / "answers").string(), elsewhere / "answers"},
        {"vorn3.dat", "made-here.dat", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.target);
        BankFolder own;
        own.writeFile("vorn1.dat", questionFile(1));
        own.writeFile("vorn2.dat", answerFile(1, 1));
        own.writeFile("vorn3.dat", answerFile(1, 3));
        // The other two files stay valid, so the link is the one thing openBank can refuse.
        fs::remove(own / c.name);
        fs::create_symlink(c.target, own / c.name);
        const fs::path made = c.made.empty() ? own / c.target : c.made;
        QuestionBank local(own.path());
        std::uint16_t where = 0;
        try {
            local.openBank();
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, messages::PathFileAccessError);
            where = error.site;
        }
        // The message is the same for a failed open and a failed create, so the site is what tells
        // them apart. If openBank returned without a failure, where would still be 0.
        EXPECT_EQ(where, site::BankCreate.site) << "not refused as a file we cannot create";
        // symlink_status does not follow links, so anything at all under that name would be
        // noticed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(made))) << made << " was created";
        EXPECT_TRUE(fs::is_symlink(own / c.name)) << "the link is left as it is";
    }
}

TEST_F(QuestionBankFiles, LinksToExistingFilesAreReadThrough) {
    // Only creation refuses links. For a target that exists, stat and the plain open both follow
    // the link, and the regular-file check then looks at the target.
    BankFolder elsewhere;
    elsewhere.writeFile("questions", questionFile(2));
    elsewhere.writeFile("answers", answerFile(2, 1));
    fs::create_symlink(elsewhere / "questions", folder / "vorn1.dat");
    fs::create_symlink(elsewhere / "answers", folder / "vorn2.dat");
    folder.writeFile("vorn3.dat", answerFile(2, 3));

    EXPECT_EQ(bank.openBank(), 2.0f);
    bank.readRecord(2);
    EXPECT_EQ(bank.record().questionText, field("Q2", kRecordBytes));
    EXPECT_EQ(bank.record().answers[1], field("A2-2", kAnswerBytes));
    EXPECT_EQ(bank.record().answers[3], field("A2-4", kAnswerBytes));
}

TEST_F(QuestionBankFiles, AnUnreadableFileIsFatal) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; the other faults cover this";
    folder.writeFile("vorn2.dat", "");
    // stat still succeeds without any permission on the file itself, so the bank takes the path
    // for an existing file and it is the open that fails, with EACCES.
    fs::permissions(folder / "vorn2.dat", fs::perms::none);
    EXPECT_EQ(fatalMessage([&] { bank.openBank(); }), messages::PathFileAccessError);
}

TEST_F(QuestionBankFiles, AFailedReadIsFatal) {
    // Reading the start of a process's own memory image fails with EIO,
    // even for root.
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
    folder.writeFile("vorn1.dat", questionFile(1));
    fs::create_symlink("/proc/self/mem", folder / "vorn2.dat");
    // This must succeed: the link leads to something that counts as a regular file, and openBank
    // asks for sizes without reading. The error comes in readRecord, once vorn1.dat has been read.
    bank.openBank();
    EXPECT_EQ(fatalMessage([&] { bank.readRecord(1); }), messages::PathFileAccessError);
}

// Holds the lowest free descriptor as the process's limit, so that the next
// open fails with EMFILE; restores the limit afterwards.
class DescriptorsExhausted {
  public:
    DescriptorsExhausted() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // dup returns the lowest free number. If that is 3, a limit of 3 allows descriptors 0 to
        // 2, which are all taken. Descriptor 0 must be open for this to work.
        const int lowest = ::dup(0);
        ::close(lowest);
        // Starts from the saved values so that the hard limit is unchanged; the soft limit can
        // then be raised again without privileges.
        rlimit tight = saved_;
        tight.rlim_cur = static_cast<rlim_t>(lowest);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

TEST_F(QuestionBankFiles, NoDescriptorLeftIsTooManyFilesOnlyWhenCreating) {
    folder.writeFile("vorn1.dat", questionFile(1));
    std::string existing;
    std::string missing;
    {
        // stat needs no descriptor, so the bank can still tell that vorn1.dat exists. The same
        // EMFILE therefore comes from openExisting here and from createMissing in the second
        // block, and each has its own message.
        DescriptorsExhausted limit;
        existing = fatalMessage([&] { bank.openBank(); });
    }
    fs::remove(folder / "vorn1.dat");
    {
        DescriptorsExhausted limit;
        missing = fatalMessage([&] { bank.openBank(); });
    }
    EXPECT_EQ(existing, messages::PathFileAccessError);
    EXPECT_EQ(missing, messages::TooManyFiles);
}

TEST(QuestionBankErrors, EachErrnoMapsToItsMessage) {
    struct Case {
        int err;
        std::string_view open;
        std::string_view create;
        std::string_view read;
    };
    const std::string_view denied = messages::PermissionDenied;
    const std::string_view access = messages::PathFileAccessError;
    const std::string_view full = messages::TooManyFiles;
    // Errors that mean a lock matter when opening or reading, and errors that mean no room matter
    // when creating. In the other columns they fall back to the access error, like any other
    // errno.
    const std::vector<Case> cases = {
        {EAGAIN, denied, access, denied},  {EBUSY, denied, access, denied},
        {ETXTBSY, denied, access, denied}, {ENOLCK, denied, access, denied},
        {EACCES, access, access, access},  {EPERM, access, access, access},
        {EISDIR, access, access, access},  {EIO, access, access, access},
        {ENOSPC, access, full, access},    {EDQUOT, access, full, access},
        {EMFILE, access, full, access},    {ENFILE, access, full, access},
        {EROFS, access, access, access},   {ENOENT, access, access, access},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(openFailureMessage(c.err), c.open);
        EXPECT_EQ(createFailureMessage(c.err), c.create);
        EXPECT_EQ(readFailureMessage(c.err), c.read);
    }
}

TEST(QuestionRecordFields, ShortRecordsAreCompletedWithZeroBytes) {
    // Of the 70 bytes, 64 fill the first answer and 6 begin the second, which gets 58 zeros. The
    // empty third argument leaves the last two answers wholly zero.
    const QuestionRecord record = recordFromFiles("WHO?", std::string(70, 'A'), "");
    EXPECT_EQ(record.questionText, "WHO?" + std::string(124, '\0'));
    EXPECT_EQ(record.answers[0], std::string(64, 'A'));
    EXPECT_EQ(record.answers[1], std::string(6, 'A') + std::string(58, '\0'));
    EXPECT_EQ(record.answers[2], std::string(64, '\0'));
    EXPECT_EQ(record.answers[3], std::string(64, '\0'));
}

}  // namespace
}  // namespace lumavorn
