// Output files whose failed writes must never pass unnoticed: the results
// file, the random-code files and the store files, and the files of every
// later run.
//
// stdio buffers writes, so a full disk or a failing device may show only at a
// later flush; the error indicator of a stream stays set once any write to it
// has failed. Each function below therefore flushes first and then tests the
// indicator. On a failure it prints one console message naming the file,
// " Writing the file %s failed: <reason>\n", and ends the program with status
// 1: a run must not go on, nor report success, after losing output. (The exit
// closes the other C streams; what they hold has been flushed by their own
// checks.)
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace kodra {

// The message and the exit; `error` is an errno value, 0 when unknown.
[[noreturn]] void write_failed(const std::string& path, int error);

// Writes all `count` bytes of `data` to `f`, or write_failed.
void checked_write(std::FILE* f, const void* data, std::size_t count, const std::string& path);

// write_failed when a write to `f` has failed so far (no flush: cheap enough
// to call after every block of a long file).
void check_write_error(std::FILE* f, const std::string& path);

// Flushes `f`; write_failed when this or any earlier write to `f` failed.
void checked_flush(std::FILE* f, const std::string& path);

// checked_flush, then closes `f` (a failed close fails too) and sets it to
// null. Nothing when `f` is null.
void checked_close(std::FILE*& f, const std::string& path);

}  // namespace kodra
