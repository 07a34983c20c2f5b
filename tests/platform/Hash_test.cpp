/*
 * Checks the hash helpers against published digests, and the hex and Base64 conversions against
 * standard vectors, every byte value, every length and alignment, and blanks or stray characters
 * inside the text. Strict decoders refuse anything outside the alphabet, while the skipping
 * decoder ignores it.
 */
#include "platform/Hash.h"

#include <gtest/gtest.h>

#include "platform/Base64.h"
#include "platform/Errors.h"

using namespace platform;

TEST(Hash, KnownDigests) {
  const std::string million_a(1000000, 'a');
  struct Case { HashAlgorithm algorithm; std::string input; const char* hex; } cases[] = {
      // RFC 1321 appendix A.5
      {HashAlgorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {HashAlgorithm::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {HashAlgorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {HashAlgorithm::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {HashAlgorithm::MD5,
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // RFC 3174 / FIPS 180
      {HashAlgorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {HashAlgorithm::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {HashAlgorithm::SHA1, million_a, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {HashAlgorithm::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {HashAlgorithm::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {HashAlgorithm::SHA512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  // Each case is checked both as lowercase hex and as raw bytes. The failure message shows only 20
  // characters because one input is a million long.
  for (const auto& c : cases) {
    EXPECT_EQ(HashHex(c.algorithm, c.input), c.hex) << c.input.substr(0, 20);
    EXPECT_EQ(HashBytes(c.algorithm, c.input), FromHex(c.hex));
  }
  // The named wrappers take the same input as HashHex, and true asks for uppercase hex.
  EXPECT_EQ(Md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Sha256Hex("abc", true).substr(0, 8), "BA7816BF");
  EXPECT_EQ(Sha512Hex("abc").size(), 128u);
}

TEST(Hash, HexConversions) {
  EXPECT_EQ(ToHex(std::string("\x00\x7f\x80\xff", 4)), "007f80ff");
  EXPECT_EQ(ToHex(std::string("\xab", 1), true), "AB");
  // FromHex accepts either case, and throws on an odd length or on a character that is not a hex
  // digit.
  EXPECT_EQ(FromHex("00aBfF"), std::string("\x00\xab\xff", 3));
  EXPECT_THROW(FromHex("abc"), EConvertError);
  EXPECT_THROW(FromHex("zz"), EConvertError);
}

TEST(Base64, Rfc4648Vectors) {
  struct Case { const char* plain; const char* encoded; } cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64(c.plain), c.encoded);
    EXPECT_EQ(DecodeBase64(c.encoded), c.plain);
  }
}

TEST(Base64, RoundTripsEveryByteAndToleratesLineBreaks) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Wrapped output breaks lines with CRLF after 76 characters. The decoder skips those breaks, and
  // also skips blanks and tolerates missing padding.
  const std::string wrapped = EncodeBase64(all, true);
  EXPECT_EQ(wrapped.find("\r\n"), 76u);
  EXPECT_EQ(DecodeBase64(wrapped), all);
  EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
  EXPECT_EQ(DecodeBase64(" Zm9v\nYmE "), "fooba");  // whitespace and missing padding
  EXPECT_EQ(DecodeBase64Url(EncodeBase64Url("\xfb\xff")), "\xfb\xff");
  // The URL alphabet uses - and _ and leaves out the padding.
  EXPECT_EQ(EncodeBase64Url("\xfb\xff"), "-_8");
}

// Every length and alignment, with blanks, line breaks or (when skipping)
// any other character in between, decodes to the bytes encoded.
TEST(Base64, DecodesAroundBlanksAtEveryAlignment) {
  std::string bytes;
  // Seventy bytes of mixed values. Taking every prefix covers each remainder of the length modulo
  // 3, so every padding form gets decoded.
  for (int i = 0; i < 70; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
  for (size_t n = 0; n <= bytes.size(); ++n) {
    const std::string plain = bytes.substr(0, n);
    const std::string encoded = EncodeBase64(plain);
    // A blank or a CRLF goes in at every third position. out starts non-empty, so the check shows
    // that each decode replaces it rather than appending to it.
    for (size_t at = 0; at <= encoded.size(); at += 3) {
      std::string spaced = encoded;
      spaced.insert(at, at % 2 ? "\r\n" : " ");
      std::string out = "antes";
      EXPECT_TRUE(TryDecodeBase64(spaced, out)) << spaced;
      EXPECT_EQ(out, plain) << spaced;
      std::string noisy = encoded;
      // The inserted noise holds characters outside the alphabet, so the strict decoder refuses it
      // while the skipping one returns the same bytes.
      noisy.insert(at, "<!-\x80>");
      EXPECT_FALSE(TryDecodeBase64(noisy, out)) << noisy;
      EXPECT_TRUE(TryDecodeBase64Skipping(noisy, out)) << noisy;
      EXPECT_EQ(out, plain) << noisy;
    }
  }
  std::string out;
  // Skipping drops unknown characters only: data after the padding, or one character left over,
  // still fails.
  EXPECT_FALSE(TryDecodeBase64Skipping("Zg==Zg", out));  // data after the padding
  EXPECT_FALSE(TryDecodeBase64Skipping("Zm9vY", out));   // one character left over
}

TEST(Base64, RefusesTextOutsideTheAlphabet) {
  std::string out;
  for (const char* bad : {"Zm9v!", "Zg==Zg", "Z", "Zm9v-_"}) {
    EXPECT_FALSE(TryDecodeBase64(bad, out)) << bad;
  }
  EXPECT_THROW(DecodeBase64("@@@@"), EConvertError);
}
