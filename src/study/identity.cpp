// Bank and question identity: SHA-256 over the rows as stored.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "study/study.h"

namespace myolex::study {
namespace {

// Computes SHA-256 and derives from it one identity for a whole bank and one for a single
// question. Bytes collect in a 64-byte block that is mixed into the running state whenever it
// fills; finishing pads the last block and prints the state as hexadecimal. Both identities feed
// rows through the same column encoding, so a change to the trimming, the length prefix or the row
// order gives existing banks or questions new identities.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: at 0 the left shift would be by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

}  // namespace

// Input may come in pieces of any size, since a partly filled block waits in buffer_ for the next
// call.
void Sha256::Add(std::string_view bytes) {
  for (const char c : bytes) {
    buffer_[fill_++] = static_cast<std::uint8_t>(c);
    if (fill_ == 64) {
      Compress();
      fill_ = 0;
    }
  }
  length_ += bytes.size();
}

// Call once, after the last Add: the padding goes through Add and changes the state, so a second
// call would give another digest.
std::string Sha256::Hex() {
  // Taken before the padding is added, because Add counts those bytes in length_ too.
  const std::uint64_t bits = length_ * 8;
  std::string pad(1, '\x80');
  const std::size_t used = (length_ + 1) % 64;
  // Zeros up to 8 bytes short of a block's end, where the bit length goes. For 3 bytes used is 4,
  // so 52 zeros: 3 + 1 + 52 + 8 = 64. For 60 bytes used is 61, so 59 zeros, filling a second block
  // to 128.
  pad.append(used <= 56 ? 56 - used : 120 - used, '\0');
  for (int i = 7; i >= 0; --i) pad.push_back(static_cast<char>((bits >> (i * 8)) & 0xff));
  Add(pad);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint32_t word : state_) {
    for (int i = 28; i >= 0; i -= 4) hex.push_back(kDigits[(word >> i) & 0xf]);
  }
  return hex;
}

void Sha256::Compress() {
  std::array<std::uint32_t, 64> w{};
  for (int i = 0; i < 16; ++i) {
    // Big-endian whatever the machine: the bytes 61 62 63 80 become 0x61626380. Widening first
    // keeps the shift by 24 out of signed int.
    w[i] = (std::uint32_t{buffer_[i * 4]} << 24) | (std::uint32_t{buffer_[i * 4 + 1]} << 16) |
           (std::uint32_t{buffer_[i * 4 + 2]} << 8) | std::uint32_t{buffer_[i * 4 + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::array<std::uint32_t, 8> v = state_;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
    const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + ch + kRound[i] + w[i];
    const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
    const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    const std::uint32_t t2 = s0 + maj;
    // The right side is built in full from the old values before v is assigned, so no copy is
    // needed for the shift down.
    v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  for (int i = 0; i < 8; ++i) state_[i] += v[i];
}

namespace {

// The number of a QNUM ("#12 " is 12); -1 when it is not one.
long NumberOf(const std::string& qnum) {
  if (qnum.empty() || qnum[0] != '#') return -1;
  long n = 0;
  std::size_t i = 1;
  // The bound on n stops the loop below ten million, so a long run of digits cannot overflow long.
  for (; i < qnum.size() && qnum[i] >= '0' && qnum[i] <= '9' && n < 1000000; ++i) {
    n = n * 10 + (qnum[i] - '0');
  }
  // A "#" with no digit after it is not a number.
  return i == 1 ? -1 : n;
}

}  // namespace

// By number first, so "#9" comes before "#10", which plain text order would reverse; names without
// a number (-1) come first. Equal numbers, as in "#12" and "#12 ", fall back to the text, which
// keeps this a strict ordering fit for sorting.
bool BeforeInIdentity(const std::string& qnumA, const std::string& qnumB) {
  const long na = NumberOf(qnumA);
  const long nb = NumberOf(qnumB);
  return na != nb ? na < nb : qnumA < qnumB;
}

// Each column without its trailing blanks, as length ":" bytes.
void AddIdentityRow(Sha256& hash, const std::array<std::string, 7>& row) {
  for (const std::string& column : row) {
    // The length prefix keeps column borders in the hash: "ab", "c" gives "2:ab1:c" while "a",
    // "bc" gives "1:a2:bc". A column empty or all blanks finds no end and becomes "0:".
    const std::size_t end = column.find_last_not_of(' ');
    const std::string kept = end == std::string::npos ? std::string() : column.substr(0, end + 1);
    hash.Add(std::to_string(kept.size()) + ":" + kept);
  }
}

std::string Sha256Hex(const std::string& bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return hash.Hex();
}

std::string BankIdentity(const std::vector<std::array<std::string, 7>>& rowsByNumber) {
  // The rows are put in number order here too, so that a table stored in another order
  // (rebuilt from a sorted spreadsheet, say) is still the same bank.
  std::vector<const std::array<std::string, 7>*> rows;
  rows.reserve(rowsByNumber.size());
  for (const auto& row : rowsByNumber) rows.push_back(&row);
  // Sorts pointers into the caller's rows, so no strings are copied. Rows with the same first
  // column keep their incoming order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto* a, const auto* b) { return BeforeInIdentity((*a)[0], (*b)[0]); });
  Sha256 hash;
  for (const auto* row : rows) AddIdentityRow(hash, *row);
  return hash.Hex();
}

// The first column is hashed too, so the same question under another number has another identity.
std::string QuestionIdentity(const std::array<std::string, 7>& row) {
  Sha256 hash;
  AddIdentityRow(hash, row);
  return hash.Hex().substr(0, kQuestionIdentityDigits);
}

}  // namespace myolex::study
