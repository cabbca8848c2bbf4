#pragma once

// Every file-system call of the process, at the C library's door (stat, open, opendir,
// readdir, read, write, fsync, unlink, rename, mkdir and their kin): those on paths below
// a watched folder (a home, a data folder, a share) made on the GUI (main) thread are
// counted, Qt's own calls too; such a folder can be made slow, silent (its calls off the
// GUI thread held until it answers again; those on the GUI thread are counted, not held,
// so a test that finds one fails rather than hangs) or failing its reads.
//
// Linked into a test (brimlet_filecalls), it comes after the sanitizer's runtime, whose
// interceptors pass the calls on to it. Preloaded into the application under test, it is
// set by the environment: BRIMLET_WATCHED (folders, ':' between them), BRIMLET_SLOW
// ("sync=200": those kinds of call, ',' between them, that many milliseconds on every
// thread); each call on the GUI thread then says "gui thread file call: KIND PATH" on
// standard error. BRIMLET_FILECALL_STACKS, in a sanitized build, adds each such call's
// stack, linked or preloaded.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace nuv::test::fileCalls {

enum Kind : unsigned {
    // stat, access, readlink, realpath, statfs.
    Look = 1u << 0,
    // open, creat, opendir, fopen.
    Open = 1u << 1,
    // readdir.
    List = 1u << 2,
    Read = 1u << 3,
    // write, truncate.
    Write = 1u << 4,
    // fsync, fdatasync, syncfs.
    Sync = 1u << 5,
    // unlink, rmdir, remove.
    Remove = 1u << 6,
    // rename, link, symlink.
    Rename = 1u << 7,
    // mkdir, chmod, utimes.
    Make = 1u << 8,
    All = (1u << 9) - 1,
};

// The folder is taken as given: a test passes a canonical path (no link on the way).
void watch(const std::string &root);
void forget(const std::string &root);
// Each call of `kinds` below it takes minMs to maxMs more, on every thread.
void slow(const std::string &root, int minMs, int maxMs, unsigned kinds = All);
// Its calls of `kinds` off the GUI thread wait until answer().
void silence(const std::string &root, unsigned kinds = All);
void answer(const std::string &root);
// Its reads fail (EIO), on every thread, as a share whose server fails.
void failReads(const std::string &root, bool fail);
// Calls of `kinds` below it made on the GUI thread since it was watched.
int guiThreadCalls(const std::string &root, unsigned kinds = All);
// Those calls, "KIND PATH" each.
std::vector<std::string> guiThreadLog(const std::string &root);
// Calls held by its silence now.
int held(const std::string &root);
// Whether the GUI thread's calls are the test's own (its fixtures, its looks at the disk),
// which are not counted.
void setTestsOwn(bool own);

// The GUI thread's calls while this lives are the test's own.
class TestsOwnCalls
{
public:
    TestsOwnCalls() { setTestsOwn(true); }
    ~TestsOwnCalls() { setTestsOwn(false); }
    TestsOwnCalls(const TestsOwnCalls &) = delete;
    TestsOwnCalls &operator=(const TestsOwnCalls &) = delete;
};

// A folder watched while this lives.
class Watched
{
public:
    explicit Watched(const QString &folder)
        : m_root(QFile::encodeName(QFileInfo(folder).canonicalFilePath()).toStdString())
    {
        watch(m_root);
    }
    ~Watched() { forget(m_root); }
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

    void slow(int minMs, int maxMs, unsigned kinds = All) { fileCalls::slow(m_root, minMs, maxMs, kinds); }
    void silence(unsigned kinds = All) { fileCalls::silence(m_root, kinds); }
    void answer() { fileCalls::answer(m_root); }
    void failReads(bool fail) { fileCalls::failReads(m_root, fail); }
    int guiThreadCalls(unsigned kinds = All) const { return fileCalls::guiThreadCalls(m_root, kinds); }
    // The calls, for a failure's message.
    QString guiThreadLog() const
    {
        QStringList lines;
        for (const std::string &line : fileCalls::guiThreadLog(m_root))
            lines << QString::fromStdString(line);
        return lines.join(QLatin1Char('\n'));
    }
    int held() const { return fileCalls::held(m_root); }
    QString path() const { return QFile::decodeName(m_root.c_str()); }

private:
    std::string m_root;
};

} // namespace nuv::test::fileCalls
