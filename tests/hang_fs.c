/* A folder that stops answering, as a network share that has gone or a stuck disk: it shows the
 * names and sizes of the files of another folder, but reading any of them never returns.
 *   hang_fs <folder to show> <mount point>   (stays in the foreground; fusermount3 -u ends it)
 */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* shown;

static int ShownPath(const char* path, char* out) {
    return snprintf(out, PATH_MAX, "%s%s", shown, path) < PATH_MAX ? 0 : -ENAMETOOLONG;
}

static int GetAttributes(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    char full[PATH_MAX];
    if (ShownPath(path, full) != 0 || lstat(full, st) != 0)
        return -ENOENT;
    return 0;
}

static int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset, (void)fi, (void)flags;
    char full[PATH_MAX];
    if (ShownPath(path, full) != 0)
        return -ENOENT;
    DIR* folder = opendir(full);
    if (!folder)
        return -errno;
    for (struct dirent* entry; (entry = readdir(folder));)
        fill(buffer, entry->d_name, NULL, 0, 0);
    closedir(folder);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi) {
    (void)path;
    /* No page cache: every read comes here. */
    fi->direct_io = 1;
    return 0;
}

static int Read(const char* path, char* buffer, size_t size, off_t offset,
                struct fuse_file_info* fi) {
    (void)path, (void)buffer, (void)size, (void)offset, (void)fi;
    for (;;)
        pause();
    return 0;
}

static const struct fuse_operations operations = {
    .getattr = GetAttributes,
    .readdir = ReadFolder,
    .open = Open,
    .read = Read,
};

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <folder to show> <mount point>\n", argv[0]);
        return 2;
    }
    shown = argv[1];
    char* fuseArgs[] = {argv[0], "-f", "-o", "ro", argv[2], NULL};
    return fuse_main(5, fuseArgs, &operations, NULL);
}
