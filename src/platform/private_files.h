// Files the reader keeps for itself while a program runs: where they go, how
// they are made so that nobody else can reach them, and what a left-over one is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace tome {

// $TMPDIR when it names a directory we may write in, else /tmp.
std::string TemporaryDirectory();
// Free bytes of the file system that holds dir (through the backend); -1 when unknown.
int64_t FreeBytesIn(const std::string& dir);

// A new file for reading and writing, mode 0600, made only where nothing of
// that name exists (never through a file or a link already there); -1 if not.
int CreatePrivateFile(const std::string& path);
bool RewindFile(int fd);
// All n bytes, however the file takes them in pieces, or false (errno says
// why; 0 when a write took nothing).
bool WriteWholly(int fd, const void* data, std::size_t n);
bool ReadWholly(int fd, uint8_t* data, std::size_t n);
void CloseFile(int fd);
bool DeleteFile(const std::string& path);

// What a directory entry is, without following a link.
struct EntryFacts {
  bool ownedByUser = false;
  int day = 0;  // the day of its last change, as a day number
};
std::optional<EntryFacts> LookAtEntry(const std::string& path);
// Days since 1970-01-01 at t, counted in UTC: the local calendar would bring
// the C library's time zones (130 KB) into a static reader, for the age of
// left-over swap files, which a shift of some hours hardly changes.
int DayNumber(std::time_t t);
int TodayDayNumber();

// Gives the memory's pages back to the system; what it held is gone.
void DiscardMemory(void* data, std::size_t n);

}  // namespace tome
