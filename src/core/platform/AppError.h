#pragma once

#include <stdexcept>
#include <string>

namespace tunedeck {

// A failure that a command reports: its number (9 index out of range, 11 division by zero, or the file
// layer's errno) and the platform's description of it.
class AppError : public std::runtime_error {
public:
    AppError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }

    // The failure of a file-system call, from errno.
    static AppError fromErrno(int error);

private:
    int number_;
};

// A write that reached the file, as every reader sees it now, but whose flush to the disk failed: the
// change may not survive a crash. Not a failure that left the file as it was.
class WriteNotConfirmed : public AppError {
public:
    using AppError::AppError;
};

} // namespace tunedeck
