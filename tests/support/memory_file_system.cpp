/*
 * Keeps a file tree in a map from absolute path to node and answers host file calls from it, with
 * failures as negated errno values. Opening a path makes a descriptor that shares the node's byte
 * string, so writes are seen at once through every descriptor of the file, and the bytes outlive
 * an unlink or rename while one is open. A null byte string marks a directory in nodes and
 * descriptors alike. Paths are looked up exactly as given, with no "." or ".." resolved. Each
 * entry but the root has its parent in the map, which the methods rely on.
 */
#include "support/memory_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolvex::test {

MemoryFileSystem::MemoryFileSystem(std::string workingDirectory)
    : workingDirectory_(std::move(workingDirectory)) {
  // The root must be there first, because addDirectory stops at "/" without creating it.
  nodes_["/"] = Node{true, true, nullptr, nextInode_++};
  addDirectory(workingDirectory_);
}

// "/a/b" gives "/a", and "/a" gives "/". The root is its own parent, as is a name without a slash
// given the root.
std::string MemoryFileSystem::parentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

void MemoryFileSystem::addDirectory(const std::string& path) {
  if (path.empty() || path == "/") return;
  // Parents come first, down from the root. An entry already present keeps its node and inode, so
  // repeated calls change nothing.
  addDirectory(parentOf(path));
  if (!nodes_.contains(path)) nodes_.emplace(path, Node{true, true, nullptr, nextInode_++});
}

void MemoryFileSystem::addFile(const std::string& path, std::string bytes, bool writable) {
  addDirectory(parentOf(path));
  // An existing file gets a new node with a new inode. Descriptors opened earlier keep the old
  // bytes.
  nodes_[path] =
      Node{false, writable, std::make_shared<std::string>(std::move(bytes)), nextInode_++};
}

const std::string* MemoryFileSystem::fileBytes(const std::string& path) const {
  auto it = nodes_.find(path);
  // An empty file gives a pointer to an empty string, so nullptr means that there is no file. The
  // pointer is to the live bytes, not a copy, and later writes show through it.
  return it == nodes_.end() || it->second.directory ? nullptr : it->second.bytes.get();
}

std::vector<std::string> MemoryFileSystem::files() const {
  std::vector<std::string> result;
  for (const auto& [path, node] : nodes_) {
    if (!node.directory) result.push_back(path);
  }
  return result;
}

// The pointer stays good while other descriptors come and go, since a std::map does not move its
// elements; closing this one ends it.
MemoryFileSystem::Descriptor* MemoryFileSystem::descriptor(int fd) {
  auto it = descriptors_.find(fd);
  return it == descriptors_.end() ? nullptr : &it->second;
}

// The mode is ignored: a created file is writable whatever the caller asks for.
int MemoryFileSystem::open(const std::string& path, int flags, mode_t) {
  const int access = flags & O_ACCMODE;
  const bool wantsWrite = access == O_WRONLY || access == O_RDWR;
  auto parent = nodes_.find(parentOf(path));
  if (parent == nodes_.end()) return -ENOENT;
  if (!parent->second.directory) return -ENOTDIR;
  auto it = nodes_.find(path);
  if (it == nodes_.end()) {
    if ((flags & O_CREAT) == 0) return -ENOENT;
    // Creating needs a writable parent; opening a file that exists does not look at the parent's
    // permission.
    if (!parent->second.writable) return -EACCES;
    it = nodes_.emplace(path, Node{false, true, std::make_shared<std::string>(), nextInode_++})
             .first;
  } else {
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return -EEXIST;
    if (it->second.directory) {
      if (wantsWrite) return -EISDIR;
    } else if (wantsWrite && !it->second.writable) {
      return -EACCES;
    }
    // The shared string is emptied in place, so other descriptors of the file see the cut too,
    // while their positions stay where they were.
    if ((flags & O_TRUNC) != 0 && !it->second.directory) it->second.bytes->clear();
  }
  // Numbers only count up and are not reused, so a descriptor used after its close gives -EBADF
  // and does not reach another file.
  const int fd = nextDescriptor_++;
  descriptors_[fd] =
      Descriptor{it->second.bytes, 0, access != O_WRONLY, wantsWrite, (flags & O_APPEND) != 0,
                 it->second.inode};
  return fd;
}

int MemoryFileSystem::close(int fd) {
  return descriptors_.erase(fd) == 1 ? 0 : -EBADF;
}

ssize_t MemoryFileSystem::read(int fd, void* buffer, std::size_t count) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr || !d->readable) return -EBADF;
  if (d->bytes == nullptr) return -EISDIR;
  const auto size = static_cast<std::int64_t>(d->bytes->size());
  // The position may lie past the end after a seek or a truncate; that reads as end of file.
  if (d->position >= size) return 0;
  // A read near the end is short: with 10 bytes, position 8 and count 4 it gives 2.
  const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - d->position));
  std::memcpy(buffer, d->bytes->data() + d->position, n);
  d->position += static_cast<std::int64_t>(n);
  return static_cast<ssize_t>(n);
}

ssize_t MemoryFileSystem::write(int fd, const void* buffer, std::size_t count) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr || !d->writable || d->bytes == nullptr) return -EBADF;
  // Done at each write, not once at open, so that data added through another descriptor is not
  // overwritten.
  if (d->append) d->position = static_cast<std::int64_t>(d->bytes->size());
  const ssize_t written = writeAt(fd, buffer, count, d->position);
  d->position += written;
  return written;
}

// Leaves the descriptor's position alone; write() moves it after calling this.
ssize_t MemoryFileSystem::writeAt(int fd, const void* buffer, std::size_t count,
                                  std::int64_t position) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr || !d->writable || d->bytes == nullptr) return -EBADF;
  if (position < 0) return -EINVAL;
  const auto end = static_cast<std::size_t>(position) + count;
  // Growing comes before the copy, as it may move the bytes, and fills a gap with zeros: 2 bytes
  // written at position 5 of a 3-byte file make 7 bytes, with 3 and 4 zero.
  if (d->bytes->size() < end) d->bytes->resize(end, '\0');
  std::memcpy(d->bytes->data() + position, buffer, count);
  return static_cast<ssize_t>(count);
}

std::int64_t MemoryFileSystem::seek(int fd, std::int64_t offset, int whence) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr) return -EBADF;
  // The base stays 0 for SEEK_SET. With 10 bytes, SEEK_END and offset -3 give 7; a result past the
  // end is allowed, and the file grows only when something is written there.
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = d->position;
  if (whence == SEEK_END) base = d->bytes ? static_cast<std::int64_t>(d->bytes->size()) : 0;
  if (base + offset < 0) return -EINVAL;
  d->position = base + offset;
  return d->position;
}

int MemoryFileSystem::sync(int fd) {
  return descriptor(fd) != nullptr ? 0 : -EBADF;
}

int MemoryFileSystem::truncate(int fd, std::int64_t length) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr || !d->writable || d->bytes == nullptr) return -EBADF;
  if (length < 0) return -EINVAL;
  // A greater length extends the file with zeros. No descriptor's position is changed.
  d->bytes->resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

int MemoryFileSystem::lockRange(int fd, std::int64_t, std::int64_t, bool) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr || d->bytes == nullptr) return -EBADF;
  // No lock is recorded; locking and unlocking alike just ask for a descriptor opened for writing.
  return d->writable ? 0 : -EBADF;
}

HostEntryInfo MemoryFileSystem::infoOf(const Node& node) {
  HostEntryInfo info;
  info.exists = true;
  info.directory = node.directory;
  info.regular = !node.directory;
  info.writable = node.writable;
  info.ownedByUser = true;
  info.links = 1;
  info.inode = node.inode;
  info.size = node.bytes ? static_cast<std::int64_t>(node.bytes->size()) : 0;
  return info;
}

HostEntryInfo MemoryFileSystem::inspect(const std::string& path) {
  auto it = nodes_.find(path);
  return it == nodes_.end() ? HostEntryInfo{} : infoOf(it->second);
}

HostEntryInfo MemoryFileSystem::inspectOpen(int fd) {
  Descriptor* d = descriptor(fd);
  if (d == nullptr) return {};
  // Built from the descriptor and not looked up by path, as the file may have been renamed or
  // unlinked since. The writable flag tells how it was opened, not what the node permits.
  return infoOf(Node{d->bytes == nullptr, d->writable, d->bytes, d->inode});
}

int MemoryFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names) {
  auto it = nodes_.find(path);
  if (it == nodes_.end()) return -ENOENT;
  if (!it->second.directory) return -ENOTDIR;
  names.clear();
  const std::string prefix = path == "/" ? "/" : path + "/";
  // Paths under one prefix lie together in the sorted map. The search starts from the prefix with
  // its slash because "/a.txt" sorts between "/a" and "/a/x"; upper_bound also passes over the
  // root itself when "/" is listed.
  for (auto child = nodes_.upper_bound(prefix); child != nodes_.end(); ++child) {
    const std::string& childPath = child->first;
    if (childPath.compare(0, prefix.size(), prefix) != 0) break;
    // A further slash means a deeper entry: for "/a", "/a/b" is listed and "/a/b/c" is not.
    if (childPath.find('/', prefix.size()) == std::string::npos) {
      names.push_back(childPath.substr(prefix.size()));
    }
  }
  return 0;
}

int MemoryFileSystem::unlink(const std::string& path) {
  auto it = nodes_.find(path);
  if (it == nodes_.end()) return -ENOENT;
  if (it->second.directory) return -EISDIR;
  auto parent = nodes_.find(parentOf(path));
  // The parent needs no check for absence: directories can be neither unlinked nor renamed, so a
  // file's parent is still there.
  if (!parent->second.writable) return -EACCES;
  nodes_.erase(it);
  return 0;
}

int MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  auto source = nodes_.find(from);
  if (source == nodes_.end()) return -ENOENT;
  if (source->second.directory) return -EXDEV;  // directories are never renamed here
  auto targetParent = nodes_.find(parentOf(to));
  if (targetParent == nodes_.end() || !targetParent->second.directory) return -ENOENT;
  // Copied before the erase, which destroys the source node. The inode and the shared bytes move
  // along, so open descriptors go on working, and a file already at the target is replaced.
  Node moved = source->second;
  nodes_.erase(source);
  nodes_[to] = moved;
  return 0;
}

std::optional<std::string> MemoryFileSystem::realPath(const std::string& path) {
  if (!nodes_.contains(path)) return std::nullopt;
  return path;
}

}  // namespace tolvex::test
