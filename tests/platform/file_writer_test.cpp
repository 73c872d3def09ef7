// The one writer of the program's files against a fixture folder of what a
// user or another user may have put under the name: links, a named pipe, a
// socket, a device node, a shared folder, a read-only file system.

#include "platform/core/file_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Another user, as the kernel's tables name it nowhere in particular.
constexpr uid_t kOtherUser = 65534;

std::string Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

void Put(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    fchmod(fd, mode);
    close(fd);
}

struct stat Lstat(const std::string& path)
{
    struct stat state {};
    EXPECT_EQ(lstat(path.c_str(), &state), 0) << path;
    return state;
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.insert(entry->d_name);
    if (dir)
        closedir(dir);
    return names;
}

// The reason a write was refused, or "" when it was made.
std::string Refusal(const std::string& fileName, const std::string& bytes = "new")
{
    try {
        WriteWholeFile(fileName, bytes);
    } catch (const EFileWriteError& error) {
        return error.what();
    }
    return "";
}

class FileWriter : public testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/file-writer-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        if (!mounted.empty())
            umount2(mounted.c_str(), MNT_DETACH);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string At(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
    std::string mounted;
};

TEST_F(FileWriter, WritesNewFilesAndReplacesOldOnesKeepingTheirMode)
{
    const mode_t mask = umask(022);
    umask(mask);
    // Names are bytes, whatever the locale makes of them.
    const std::string strange = At("bad\xff\xfename.pdf");
    EXPECT_EQ(Refusal(strange, "first"), "");
    EXPECT_EQ(Read(strange), "first");
    EXPECT_EQ(Lstat(strange).st_mode & 0777, 0666 & ~mask);

    Put(At("old.pdf"), "older content", 0640);
    const int reader = open(At("old.pdf").c_str(), O_RDONLY);
    EXPECT_EQ(Refusal(At("old.pdf"), "second"), "");
    EXPECT_EQ(Read(At("old.pdf")), "second");
    EXPECT_EQ(Lstat(At("old.pdf")).st_mode & 07777, 0640u);
    // Replaced, not rewritten: whoever had the old file open still reads it whole.
    char seen[32] = {};
    EXPECT_EQ(read(reader, seen, sizeof seen), 13);
    EXPECT_STREQ(seen, "older content");
    close(reader);
    EXPECT_EQ(Entries(folder), (std::set<std::string> { "bad\xff\xfename.pdf", "old.pdf" }));
}

// A user's own links lead to the file they name, which is replaced; the
// links stay links.
TEST_F(FileWriter, SavesThroughTheUsersOwnLinks)
{
    ASSERT_EQ(mkdir(At("sheets").c_str(), 0755), 0);
    Put(At("sheets/card.pdf"), "old", 0600);
    ASSERT_EQ(symlink("sheets/card.pdf", At("relative.pdf").c_str()), 0);
    ASSERT_EQ(symlink(At("relative.pdf").c_str(), At("chained.pdf").c_str()), 0);
    ASSERT_EQ(symlink("../sheets/new.pdf", At("sheets/dangling.pdf").c_str()), 0);
    for (const char* link : { "relative.pdf", "chained.pdf" }) {
        SCOPED_TRACE(link);
        EXPECT_EQ(Refusal(At(link), link), "");
        EXPECT_TRUE(S_ISLNK(Lstat(At(link)).st_mode));
        EXPECT_EQ(Read(At("sheets/card.pdf")), link);
        EXPECT_EQ(Lstat(At("sheets/card.pdf")).st_mode & 0777, 0600u);
    }
    // A link to a file not there yet makes the file.
    EXPECT_EQ(Refusal(At("sheets/dangling.pdf"), "made"), "");
    EXPECT_EQ(Read(At("sheets/new.pdf")), "made");
    EXPECT_EQ(Entries(At("sheets")), (std::set<std::string> { "card.pdf", "dangling.pdf", "new.pdf" }));

    ASSERT_EQ(symlink("loop.pdf", At("loop.pdf").c_str()), 0);
    EXPECT_EQ(Refusal(At("loop.pdf")), "Too many levels of symbolic links");
}

// Only a regular file is replaced; anything else is never opened (a named
// pipe opened for writing waits for a reader) and stays what it was.
TEST_F(FileWriter, NeverReplacesWhatIsNoRegularFile)
{
    ASSERT_EQ(mkfifo(At("fifo.pdf").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(At("folder.pdf").c_str(), 0755), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address { .sun_family = AF_UNIX, .sun_path = {} };
    std::strncpy(address.sun_path, At("socket.pdf").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const bool root = geteuid() == 0;
    // The null device's numbers, on a node of our own.
    if (root) {
        ASSERT_EQ(mknod(At("device.pdf").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    ASSERT_EQ(symlink("fifo.pdf", At("to-fifo.pdf").c_str()), 0);
    ASSERT_EQ(symlink(At("device.pdf").c_str(), At("to-device.pdf").c_str()), 0);

    const struct {
        const char* Name;
        const char* Reason;
        bool Root;
    } cases[] = {
        { "fifo.pdf", "It is a named pipe (FIFO), not a regular file, and is left as it is", false },
        { "folder.pdf", "It is a folder, not a regular file", false },
        { "socket.pdf", "It is a socket, not a regular file", false },
        { "to-fifo.pdf", "It is a link to a named pipe (FIFO), not a regular file", false },
        { "device.pdf", "It is a device, not a regular file", true },
        { "to-device.pdf", "It is a link to a device, not a regular file", true },
    };
    for (const auto& c : cases) {
        if (c.Root && !root)
            continue;
        SCOPED_TRACE(c.Name);
        const mode_t before = Lstat(At(c.Name)).st_mode;
        EXPECT_EQ(Refusal(At(c.Name)).rfind(c.Reason, 0), 0u) << Refusal(At(c.Name));
        EXPECT_EQ(Lstat(At(c.Name)).st_mode, before);
    }
    close(listener);
    if (root) {
        EXPECT_TRUE(S_ISCHR(Lstat(At("device.pdf")).st_mode));
    }
    EXPECT_EQ(Entries(folder).size(), root ? 6u : 5u) << "nothing left beside them";
}

// The kernel's rule for a sticky folder writable by everyone: a link there
// leads on only for its owner or when the folder's owner made it.
TEST_F(FileWriter, FollowsLinksInSharedFoldersOnlyAsTheKernelWould)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's link takes root to make";
    ASSERT_EQ(mkdir(At("shared").c_str(), 0), 0);
    ASSERT_EQ(chmod(At("shared").c_str(), 01777), 0);
    Put(At("roots.conf"), "root's own", 0600);
    const auto link = [this](const std::string& name, const std::string& to, uid_t owner) {
        ASSERT_EQ(symlink(to.c_str(), At(name).c_str()), 0);
        ASSERT_EQ(lchown(At(name).c_str(), owner, owner), 0);
    };
    link("shared/card.pdf", At("roots.conf"), kOtherUser);
    link("shared/mine.pdf", At("roots.conf"), 0);
    // Through a link of the user's own that leads into the shared folder,
    // and through another user's link to a folder.
    link("via.pdf", At("shared/card.pdf"), 0);
    link("shared/folder", folder, kOtherUser);

    const std::string refused = "a link that another user made in a shared folder";
    for (const char* name : { "shared/card.pdf", "via.pdf", "shared/folder/roots.conf", "shared/folder/new.pdf" }) {
        SCOPED_TRACE(name);
        EXPECT_NE(Refusal(At(name)).find(refused), std::string::npos) << Refusal(At(name));
    }
    EXPECT_EQ(Read(At("roots.conf")), "root's own");
    EXPECT_TRUE(S_ISLNK(Lstat(At("shared/card.pdf")).st_mode));
    EXPECT_EQ(Entries(At("shared")), (std::set<std::string> { "card.pdf", "folder", "mine.pdf" }));
    EXPECT_FALSE(Entries(folder).contains("new.pdf"));

    EXPECT_EQ(Refusal(At("shared/mine.pdf"), "root's link"), "");
    EXPECT_EQ(Read(At("roots.conf")), "root's link");

    // The folder's owner may lay links there for everyone.
    ASSERT_EQ(chown(At("shared").c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(Refusal(At("shared/card.pdf"), "the owner's link"), "");
    EXPECT_EQ(Read(At("roots.conf")), "the owner's link");
    EXPECT_EQ(Lstat(At("roots.conf")).st_uid, 0u);
}

TEST_F(FileWriter, SaysWhyAFileCannotBeWritten)
{
    Put(At("plain"), "");
    const struct {
        std::string Name;
        const char* Reason;
    } cases[] = {
        { At("missing/card.pdf"), "No such file or directory" },
        { At("plain/card.pdf"), "Not a directory" },
        { folder + "/", "Is a directory" },
        { folder + "/..", "It is a folder, not a regular file, and is left as it is" },
        { "", "No such file or directory" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.Name), c.Reason) << c.Name;

    if (geteuid() != 0)
        GTEST_SKIP() << "a read-only file system takes root to mount";
    ASSERT_EQ(mkdir(At("disk").c_str(), 0755), 0);
    if (mount("tmpfs", At("disk").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    mounted = At("disk");
    Put(At("disk/old.pdf"), "kept");
    ASSERT_EQ(mount("tmpfs", mounted.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    EXPECT_EQ(Refusal(At("disk/old.pdf")), "Read-only file system");
    EXPECT_EQ(Refusal(At("disk/new.pdf")), "Read-only file system");
    EXPECT_EQ(Read(At("disk/old.pdf")), "kept");
}

} // namespace
