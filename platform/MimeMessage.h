#pragma once
// An Internet mail message (RFC 5322 with MIME, RFC 2045-2047): sender,
// recipients, subject, a plain-text and an HTML alternative of the body and
// file attachments, written as the text an SMTP server receives. Text is
// UTF-8; headers with other characters are written as encoded words, bodies
// and attachments in Base64.
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace platform {

// A message that cannot be written: an address that is not one, a header
// value that would break the header block.
class EMimeError : public EVORuException {
 public:
  using EVORuException::EVORuException;
};

struct MimeAttachment {
  std::string fileName;     // name shown to the recipient, without folder
  std::string contentType;  // e.g. "application/pdf"
  std::string description;  // Content-Description; empty: none
  std::string data;         // the file's bytes
};

struct MimeMessage {
  std::string fromAddress;
  std::string fromName;  // display name; empty: the address alone
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;  // envelope only, never written in the headers
  std::string subject;
  std::string textPlain;  // the text/plain alternative
  std::string html;       // the text/html alternative
  std::vector<MimeAttachment> attachments;
};

// The addresses of a recipient list as people write it: separated by ","
// or ";", each either a bare address or "Name <address>". Empty entries
// are dropped.
std::vector<std::string> ParseAddressList(const std::string& list);

// True for an address the message can carry: one "@" with text on both
// sides, no blanks, no control characters, no angle brackets.
bool IsMailAddress(const std::string& address);

// Every address the SMTP envelope needs: to, cc and bcc, in that order.
std::vector<std::string> EnvelopeRecipients(const MimeMessage& message);

// The message text with CR LF line ends: multipart/mixed holding a
// multipart/alternative (text/plain, text/html) and then the attachments.
// Throws EMimeError for an invalid sender or recipient address or a message
// without recipient.
std::string BuildMimeMessage(const MimeMessage& message);

// A header value as RFC 2047 encoded words ("=?UTF-8?B?...?=") when it holds
// characters outside printable ASCII, else the text itself; long values are
// folded over several lines.
std::string EncodeHeaderText(const std::string& text);

}  // namespace platform
