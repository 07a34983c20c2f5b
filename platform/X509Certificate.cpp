/*
 * Wraps an OpenSSL X509 in a shared, reference-counted handle and reads from it what the
 * certificate data needs: DER and PEM encodings, the serial number and SHA-1 thumbprint in hex,
 * subject and issuer as X.500 text, validity as Unix time, "other name" entries and the public
 * key. The three factories parse bytes into a certificate that owns the single reference they
 * create, while the pointer constructor adds a reference of its own. Copies of an X509Certificate
 * share that one X509 through `cert_`, and the X509 is freed when the last copy goes. Every reader
 * returns an empty or zero value on a null object instead of failing.
 */
#include "platform/X509Certificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/Hash.h"
#include "platform/OpenSsl.h"

namespace platform {
namespace {

// The deleter gives back exactly one reference, so whoever calls this must already own one: either
// from a parse or from X509_up_ref.
std::shared_ptr<X509> Share(X509* cert) {
  return std::shared_ptr<X509>(cert, [](X509* p) { X509_free(p); });
}

// Attribute names as the X.500 text of the certificate's names shows them.
const char* AttributeKey(int nid) {
  // Maps the common attribute NIDs to their short X.500 keys, for example NID_commonName to "CN".
  // Any other NID gives nullptr, and NameText then writes the dotted OID.
  switch (nid) {
    case NID_commonName: return "CN";
    case NID_countryName: return "C";
    case NID_stateOrProvinceName: return "S";
    case NID_localityName: return "L";
    case NID_organizationName: return "O";
    case NID_organizationalUnitName: return "OU";
    case NID_streetAddress: return "STREET";
    case NID_pkcs9_emailAddress: return "E";
    case NID_domainComponent: return "DC";
    case NID_givenName: return "G";
    case NID_initials: return "I";
    case NID_surname: return "SN";
    case NID_title: return "T";
    case NID_serialNumber: return "SERIALNUMBER";
    case NID_postalCode: return "PostalCode";
    default: return nullptr;
  }
}

// For example `Acme, Inc` becomes `"Acme, Inc"`, and `a"b` becomes `"a""b"`: the inner quote is
// doubled and the whole value is wrapped in quotes. A value with no special character and no outer
// blank comes back unchanged.
std::string QuoteIfNeeded(const std::string& value) {
  bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  for (char c : value)
    if (c == ',' || c == '+' || c == '=' || c == '"' || c == '<' || c == '>' || c == '#' ||
        c == ';' || c == '\r' || c == '\n')
      quote = true;
  if (!quote) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Entries that share a set number belong to one multi-valued relative name and are joined by " +
// ". Others are joined by ", ". For example CN=A in set 0 and O=B in set 1 give "CN=A, O=B". No
// separator goes before the first entry, because `out` is still empty then.
std::string NameText(const X509_NAME* name) {
  std::string out;
  int lastSet = -1;
  int count = X509_NAME_entry_count(name);
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const ASN1_OBJECT* obj = X509_NAME_ENTRY_get_object(entry);
    std::string key;
    if (const char* k = AttributeKey(OBJ_obj2nid(obj))) {
      key = k;
    } else {
      char oid[128];
      // The last argument 1 forces the numeric dotted form even when OpenSSL knows a name for the
      // object.
      OBJ_obj2txt(oid, sizeof oid, obj, 1);
      key = std::string("OID.") + oid;
    }
    unsigned char* utf8 = nullptr;
    // Converts whatever string type the entry holds to a freshly allocated UTF-8 buffer. A
    // negative length means failure, and the value is then empty.
    int len = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    std::string value = len > 0 ? std::string(reinterpret_cast<char*>(utf8), len) : std::string();
    OPENSSL_free(utf8);
    int set = X509_NAME_ENTRY_set(entry);
    if (!out.empty()) out += (set == lastSet) ? " + " : ", ";
    lastSet = set;
    out += key + "=" + QuoteIfNeeded(value);
  }
  return out;
}

std::time_t ToUnix(const ASN1_TIME* t) {
  struct tm tm {};
  // A null or unparsable time gives 0, which cannot be told apart from the epoch itself. timegm
  // reads the broken-down time as UTC.
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  return timegm(&tm);
}

}  // namespace

X509Certificate::X509Certificate(X509* cert) {
  if (cert) {
    // The extra reference lets the caller keep and free its own, while `cert_` frees only this
    // one. A null pointer leaves the object null.
    X509_up_ref(cert);
    cert_ = Share(cert);
  }
}

X509Certificate X509Certificate::FromDer(const std::string& der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  // d2i_X509 parses one certificate from the front and advances `p`. Bytes after it are not
  // checked. The new certificate's only reference goes to `cert_`, so no up-ref is taken.
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!cert) throw ECryptoError("Certificado inválido (DER)", LastOpenSslErrorCode());
  X509Certificate out;
  out.cert_ = Share(cert);
  return out;
}

X509Certificate X509Certificate::FromPem(const std::string& pem) {
  BioPtr bio = MemoryBio(pem);
  X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
  if (!cert) throw ECryptoError("Certificado inválido (PEM)", LastOpenSslErrorCode());
  X509Certificate out;
  out.cert_ = Share(cert);
  return out;
}

X509Certificate X509Certificate::FromDerOrPem(const std::string& bytes) {
  // The PEM marker is looked for anywhere in the bytes; everything else is handed to the DER
  // parser.
  if (bytes.find("-----BEGIN") != std::string::npos) return FromPem(bytes);
  return FromDer(bytes);
}

std::string X509Certificate::Der() const {
  if (!cert_) return {};
  unsigned char* buf = nullptr;
  // With `buf` null, i2d_X509 allocates the output itself. It is freed below after being copied.
  int len = i2d_X509(cert_.get(), &buf);
  std::string out = len > 0 ? std::string(reinterpret_cast<char*>(buf), len) : std::string();
  OPENSSL_free(buf);
  return out;
}

std::string X509Certificate::Pem() const {
  if (!cert_) return {};
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert_.get());
  return BioContents(bio.get());
}

// Example: stored magnitude bytes 80 01 have their top bit set, so a zero byte is put in front and
// the result is "008001". A zero-length serial gives "00".
std::string X509Certificate::SerialHex() const {
  if (!cert_) return {};
  // The content octets of the DER integer: the magnitude, with a zero byte in
  // front when its top bit is set (so that the number stays positive).
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert_.get());
  std::string bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                    static_cast<size_t>(ASN1_STRING_length(serial)));
  if (bytes.empty()) bytes.assign(1, '\0');
  else if (static_cast<unsigned char>(bytes[0]) & 0x80) bytes.insert(0, 1, '\0');
  return ToHex(bytes, true);
}

std::string X509Certificate::Sha1Hex() const {
  if (!cert_) return {};
  // Hashes the re-encoded DER from Der(), so it is the thumbprint of the whole certificate.
  return HashHex(HashAlgorithm::SHA1, Der(), true);
}

std::string X509Certificate::SubjectText() const {
  return cert_ ? NameText(X509_get_subject_name(cert_.get())) : std::string();
}

std::string X509Certificate::IssuerText() const {
  return cert_ ? NameText(X509_get_issuer_name(cert_.get())) : std::string();
}

std::time_t X509Certificate::NotBefore() const {
  return cert_ ? ToUnix(X509_get0_notBefore(cert_.get())) : 0;
}

std::time_t X509Certificate::NotAfter() const {
  return cert_ ? ToUnix(X509_get0_notAfter(cert_.get())) : 0;
}

std::optional<std::string> X509Certificate::OtherName(const std::string& oid) const {
  if (!cert_) return std::nullopt;
  // X509_get_ext_d2i decodes a new GENERAL_NAMES each call; it is freed before every return that
  // follows.
  auto* names = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(cert_.get(), NID_subject_alt_name, nullptr, nullptr));
  if (!names) return std::nullopt;
  std::optional<std::string> result;
  // The `!result` condition stops the loop at the first other-name whose OID matches.
  for (int i = 0; i < sk_GENERAL_NAME_num(names) && !result; ++i) {
    const GENERAL_NAME* gn = sk_GENERAL_NAME_value(names, i);
    if (gn->type != GEN_OTHERNAME) continue;
    char text[128];
    OBJ_obj2txt(text, sizeof text, gn->d.otherName->type_id, 1);
    // The comparison is against the dotted text of the OID, for example "2.16.76.1.3.3", never
    // against a short name.
    if (oid != text) continue;
    const ASN1_TYPE* value = gn->d.otherName->value;
    std::string bytes;
    // Booleans, nulls and OIDs are left out because their union member is not an ASN1_STRING. A
    // match with such a value, or with no value, still gives an engaged but empty string, not
    // nullopt. String values are returned as raw content bytes, without conversion.
    if (value && value->type != V_ASN1_BOOLEAN && value->type != V_ASN1_NULL &&
        value->type != V_ASN1_OBJECT && value->value.asn1_string) {
      const ASN1_STRING* s = value->value.asn1_string;
      bytes.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                   static_cast<size_t>(ASN1_STRING_length(s)));
    }
    result = bytes;
  }
  GENERAL_NAMES_free(names);
  return result;
}

EVP_PKEY* X509Certificate::PublicKey() const {
  // get0 takes no reference: the key lives only as long as some copy still holds this certificate.
  return cert_ ? X509_get0_pubkey(cert_.get()) : nullptr;
}

bool X509Certificate::IsSelfIssued() const {
  // X509_NAME_cmp compares the encoded names, and 0 means they are equal.
  return cert_ && X509_NAME_cmp(X509_get_subject_name(cert_.get()),
                                X509_get_issuer_name(cert_.get())) == 0;
}

}  // namespace platform
