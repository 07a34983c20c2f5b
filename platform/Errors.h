#pragma once
#include <stdexcept>
#include <string>

// Root of the program's exceptions. Every failure the user must see is one of
// these (or a subclass) carrying a Portuguese message.
class EVORuException : public std::runtime_error {
 public:
  explicit EVORuException(const std::string& msg) : std::runtime_error(msg) {}
};

// A text could not be converted to the value asked for (number, date,
// hexadecimal pair, Base64 ...).
class EConvertError : public EVORuException {
 public:
  explicit EConvertError(const std::string& msg) : EVORuException(msg) {}
};
