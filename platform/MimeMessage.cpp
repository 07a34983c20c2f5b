/*
 * Writes a mail message as the CR LF text an SMTP server receives, and splits and checks the
 * addresses it carries. BuildMimeMessage checks the sender and the Bcc addresses first, and the To
 * and Cc addresses as their headers are written, so a bad address raises before any text is
 * returned. One random id names both boundaries. Header values pass through EncodeHeaderText,
 * DisplayName or ParameterValue, so a CR, LF or non-ASCII character cannot break the header block.
 * Bcc addresses are checked but never written; only EnvelopeRecipients hands them on.
 */
#include "platform/MimeMessage.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/Base64.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr const char* kCrLf = "\r\n";

// Hex text of `bytes` random bytes, so 12 bytes give 24 characters. A failure of the random source
// raises EMimeError, and no id is made from it.
std::string RandomHex(int bytes) {
  std::string raw(static_cast<size_t>(bytes), '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1)
    throw EMimeError("Não foi possível gerar o identificador da mensagem de e-mail.");
  return ToHex(raw);
}

// Only 0x20 to 0x7E count. Tab, CR, LF and every byte of a UTF-8 sequence make it false, which
// sends the value to encoded words.
bool IsPlainAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// RFC 5322 date in English names whatever the process locale is.
std::string DateHeader() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_gmtoff is in seconds east of UTC, turned into minutes here. For example, -10800 s gives
  // -180, which is written as sign '-' then 03 and 00, that is "-0300".
  long offset = tm.tm_gmtoff / 60;
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 60,
                offset % 60);
  return buf;
}

// A display name as a quoted string (ASCII) or encoded words.
std::string DisplayName(const std::string& name) {
  if (!IsPlainAscii(name)) return EncodeHeaderText(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void CheckAddress(const std::string& address) {
  if (!IsMailAddress(address)) throw EMimeError("Endereço de e-mail inválido: \"" + address + "\".");
}

std::string AddressHeader(const std::vector<std::string>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    CheckAddress(list[i]);
    // Each address after the first goes on a continuation line (CR LF and a blank), which keeps a
    // long list folded.
    out += (i ? ",\r\n " : "") + list[i];
  }
  return out;
}

// Quoted parameter value (a file name); non-ASCII names as encoded words.
std::string ParameterValue(const std::string& value) {
  // CR, LF, quotes and backslashes are dropped rather than escaped, so the value can neither close
  // the quoted string nor end the header line.
  std::string clean;
  for (char c : value)
    if (c != '\r' && c != '\n' && c != '"' && c != '\\') clean += c;
  return "\"" + (IsPlainAscii(clean) ? clean : EncodeHeaderText(clean)) + "\"";
}

void AppendBase64Part(std::string& out, const std::string& headers, const std::string& bytes) {
  out += headers;
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  out += EncodeBase64(bytes, true);
  out += kCrLf;
}

}  // namespace

std::vector<std::string> ParseAddressList(const std::string& list) {
  std::vector<std::string> out;
  std::string item;
  auto flush = [&] {
    std::string t = Trim(item);
    item.clear();
    const auto open = t.rfind('<');
    const auto close = t.rfind('>');
    // The address is the text between the last '<' and a later '>'; an entry without such a pair
    // is kept whole, trimmed.
    if (open != std::string::npos && close != std::string::npos && close > open)
      t = Trim(t.substr(open + 1, close - open - 1));
    if (!t.empty()) out.push_back(t);
  };
  bool quoted = false;
  for (char c : list) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ';')) {
      flush();
      continue;
    }
    item += c;
  }
  flush();
  return out;
}

bool IsMailAddress(const std::string& address) {
  const auto at = address.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= address.size()) return false;
  if (address.find('@', at + 1) != std::string::npos) return false;
  // Any byte at or below a blank, or DEL, refuses the address. Bytes above 0x7F pass.
  for (unsigned char c : address)
    if (c <= ' ' || c == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
  return true;
}

std::vector<std::string> EnvelopeRecipients(const MimeMessage& message) {
  std::vector<std::string> all = message.to;
  all.insert(all.end(), message.cc.begin(), message.cc.end());
  all.insert(all.end(), message.bcc.begin(), message.bcc.end());
  return all;
}

std::string EncodeHeaderText(const std::string& text) {
  std::string clean;
  // CR and LF become blanks first, so not even the plain-text path can start a new header line.
  for (char c : text) clean += (c == '\r' || c == '\n') ? ' ' : c;
  // Printable ASCII of up to 900 bytes is returned as it is; longer or non-ASCII text is encoded.
  if (IsPlainAscii(clean) && clean.size() <= 900) return clean;
  // Chunks of at most 45 bytes, never splitting a UTF-8 sequence, give
  // encoded words of at most 72 characters.
  std::string out;
  size_t i = 0;
  while (i < clean.size()) {
    size_t end = std::min(clean.size(), i + 45);
    while (end < clean.size() && end > i && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) --end;
    // When 45 bytes hold no lead byte (text that is not UTF-8), the back-off reaches i; the full
    // 45 bytes are taken so the loop still advances.
    if (end == i) end = std::min(clean.size(), i + 45);
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + EncodeBase64(std::string_view(clean).substr(i, end - i)) + "?=";
    i = end;
  }
  return out;
}

std::string BuildMimeMessage(const MimeMessage& message) {
  CheckAddress(message.fromAddress);
  if (message.to.empty() && message.cc.empty() && message.bcc.empty())
    throw EMimeError("Nenhum destinatário informado para o e-mail.");
  for (const auto& a : message.bcc) CheckAddress(a);

  // Every part is Base64, whose alphabet has no '-', so no body line can begin with "--" and match
  // a boundary line.
  const std::string id = RandomHex(12);
  const std::string mixed = "=_mixed_" + id;
  const std::string alternative = "=_alt_" + id;
  // CheckAddress above guarantees exactly one '@' with text after it, so this find always
  // succeeds.
  const std::string domain = message.fromAddress.substr(message.fromAddress.find('@') + 1);

  std::string out;
  out += "Date: " + DateHeader() + kCrLf;
  out += "From: " + (message.fromName.empty() ? message.fromAddress
                                              : DisplayName(message.fromName) + " <" + message.fromAddress + ">") +
         kCrLf;
  if (!message.to.empty()) out += "To: " + AddressHeader(message.to) + kCrLf;
  if (!message.cc.empty()) out += "Cc: " + AddressHeader(message.cc) + kCrLf;
  out += "Subject: " + EncodeHeaderText(message.subject) + kCrLf;
  out += "Message-ID: <" + RandomHex(16) + "@" + domain + ">" + kCrLf;
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + mixed + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n";

  out += "--" + mixed + kCrLf;
  out += "Content-Type: multipart/alternative; boundary=\"" + alternative + "\"\r\n\r\n";
  out += "--" + alternative + kCrLf;
  AppendBase64Part(out, "Content-Type: text/plain; charset=utf-8\r\n", message.textPlain);
  out += "--" + alternative + kCrLf;
  AppendBase64Part(out, "Content-Type: text/html; charset=utf-8\r\n", message.html);
  // The alternative's closing delimiter ends with "--"; the attachments follow as further parts of
  // the mixed container.
  out += "--" + alternative + "--\r\n";

  for (const auto& a : message.attachments) {
    out += "--" + mixed + kCrLf;
    std::string headers = "Content-Type: " + (a.contentType.empty() ? "application/octet-stream" : a.contentType) +
                          "; name=" + ParameterValue(a.fileName) + kCrLf;
    headers += "Content-Disposition: attachment; filename=" + ParameterValue(a.fileName) + kCrLf;
    // The Content-Description header is written only for an attachment that has a description.
    if (!a.description.empty()) headers += "Content-Description: " + EncodeHeaderText(a.description) + kCrLf;
    AppendBase64Part(out, headers, a.data);
  }
  out += "--" + mixed + "--\r\n";
  return out;
}

}  // namespace platform
