/*
 * Decodes base64 in its canonical form only and tells what was wrong with any other text. Whole
 * groups of four go through a lookup table first; the last group is handled apart, because only
 * there may padding stand. Trimming is a separate step to be done beforehand where it is wanted,
 * since the decoder takes a space or line break as an invalid symbol.
 */
#include "host/base64_strict.h"

#include <array>
#include <cstdint>

namespace bw::host {
namespace {

// Outside 0 to 63, so it cannot be mistaken for a symbol's value.
constexpr std::uint8_t kInvalid = 0xff;
constexpr char kPad = '=';

constexpr std::array<std::uint8_t, 256> makeTable() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
  return t;
}
constexpr auto kTable = makeTable();

std::uint8_t morselOf(char c) { return kTable[static_cast<unsigned char>(c)]; }

Base64Result invalidSymbol(std::size_t offset, char c) {
  return {std::nullopt, "Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) +
                            ", offset " + std::to_string(offset) + "."};
}

// Length of the White_Space character at s[i..], 0 if none.
std::size_t whiteSpaceAt(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const std::size_t left = s.size() - i;
  // Reads s[i] unchecked, so i must lie inside the text.
  const unsigned c = b(i);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  if (left >= 2 && c == 0xc2 && (b(i + 1) == 0x85 || b(i + 1) == 0xa0)) return 2;
  if (left >= 3 && (c == 0xe1 || c == 0xe2 || c == 0xe3)) {
    const unsigned cp = ((c & 0x0f) << 12) | ((b(i + 1) & 0x3f) << 6) | (b(i + 2) & 0x3f);
    // The masks above drop the top bits, so both following bytes must prove to be continuation
    // bytes before cp means anything: E2 80 83 gives 0x2003.
    if ((b(i + 1) & 0xc0) != 0x80 || (b(i + 2) & 0xc0) != 0x80) return 0;
    if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 ||
        cp == 0x202f || cp == 0x205f || cp == 0x3000) {
      return 3;
    }
  }
  return 0;
}

}  // namespace

std::string_view trimUnicodeWhiteSpace(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = whiteSpaceAt(s, 0);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    std::size_t n = 0;
    // The length of the final character is not known from its end, so the last 1, 2 and 3 bytes
    // are tried; a match must reach exactly to the end.
    for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len) {
      if (whiteSpaceAt(s, s.size() - len) == len) {
        n = len;
        break;
      }
    }
    if (n == 0) break;
    s.remove_suffix(n);
  }
  return s;
}

Base64Result decodeBase64Strict(std::string_view in) {
  const std::size_t n = in.size();
  const std::size_t rem = n % 4;
  // A lone trailing character that is not in the alphabet (often a line break) is reported as
  // such rather than as a length problem.
  if (rem == 1 && in[n - 1] != kPad && morselOf(in[n - 1]) == kInvalid) {
    return invalidSymbol(n - 1, in[n - 1]);
  }
  // Whole groups before the last one; the last group may carry padding.
  std::size_t body = n - rem;
  // Keeps a full last group out of the loop below: 8 characters give a body of 4, and 5 characters
  // also give 4, with one left over.
  body = rem == 0 ? (body >= 4 ? body - 4 : 0) : body;
  std::string out;
  out.reserve(n / 4 * 3 + 3);
  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint8_t m = morselOf(in[i + k]);
      if (m == kInvalid) return invalidSymbol(i + k, in[i + k]);
      v = (v << 6) | m;
    }
    out += static_cast<char>(v >> 16);
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>(v & 0xff);
  }

  // The last group.
  std::uint8_t morsels[4] = {0, 0, 0, 0};
  std::size_t count = 0;
  std::size_t padding = 0;
  std::size_t firstPad = 0;
  char lastSymbol = 0;
  for (std::size_t i = body; i < n; ++i) {
    const char c = in[i];
    const std::size_t index = i - body;
    if (c == kPad) {
      if (index < 2) return invalidSymbol(i, c);
      if (padding == 0) firstPad = i;
      ++padding;
      continue;
    }
    // A symbol after padding shows that the padding came too early, so the first '=' is reported.
    if (padding > 0) return invalidSymbol(firstPad, kPad);
    const std::uint8_t m = morselOf(c);
    if (m == kInvalid) return invalidSymbol(i, c);
    lastSymbol = c;
    morsels[count++] = m;
  }
  // A single symbol holds 6 bits, less than a byte. Empty input passes and decodes to no bytes.
  if (n > 0 && count < 2) {
    return {std::nullopt, "Invalid input length: " + std::to_string(body + count)};
  }
  if ((padding + count) % 4 != 0) return {std::nullopt, "Invalid padding"};
  const std::size_t bytes = count * 6 / 8;
  const std::uint32_t v = (std::uint32_t{morsels[0]} << 26) | (std::uint32_t{morsels[1]} << 20) |
                          (std::uint32_t{morsels[2]} << 14) | (std::uint32_t{morsels[3]} << 8);
  // Covers the bits below the decoded bytes, which must be zero. "Yg==" decodes to "b"; "Yh=="
  // sets an unused bit and fails with symbol 104 at offset 1.
  const std::uint32_t mask = ~0u >> (bytes * 8);
  if ((v & mask) != 0) {
    return {std::nullopt, "Invalid last symbol " +
                              std::to_string(static_cast<unsigned char>(lastSymbol)) + ", offset " +
                              std::to_string(body + count - 1) + "."};
  }
  for (std::size_t k = 0; k < bytes; ++k) out += static_cast<char>((v >> (24 - 8 * k)) & 0xff);
  return {std::move(out), {}};
}

}  // namespace bw::host
