/*
 * Tells what kind of value a stored password is, checks typed passwords against it and makes new
 * hashes with libsodium. Classify steers both the check and the question of rehashing. Stored and
 * typed texts lose their trailing blanks first, so the padding of a table field has no effect.
 */
#include "master/password.h"

#include <sodium.h>

#include <cstring>

#include "base/text.h"

namespace vx::master {
namespace {

constexpr std::string_view kHashPrefix = "$argon2id$";

bool InitSodium() {
  // The static runs the initialisation once; sodium_init returns 1 when the library is already set
  // up, so only a negative result is a failure.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::string_view Plain(std::string_view s) { return TrimRight(s); }

}  // namespace

StoredPassword Classify(std::string_view stored) {
  std::string_view s = Plain(stored);
  if (s.empty()) return StoredPassword::none;
  if (s.substr(0, kHashPrefix.size()) == kHashPrefix) return StoredPassword::hash;
  return StoredPassword::legacy;
}

std::string HashPassword(std::string_view plain) {
  std::string_view p = Plain(plain);
  if (p.empty() || !InitSodium()) return "";
  // The string holds salt and cost settings besides the hash, so verifying needs no other stored
  // value.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, p.data(), p.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return "";
  return std::string(out);
}

bool VerifyPassword(std::string_view stored, std::string_view typed) {
  std::string_view t = Plain(typed);
  switch (Classify(stored)) {
    case StoredPassword::none:
      return t.empty();
    case StoredPassword::legacy:
      // The substitution undoes itself: a stored "Xnffr97" turns into "Kasse42" before the
      // comparison.
      return PassVer(Plain(stored)) == t;
    case StoredPassword::hash: {
      if (!InitSodium()) return false;
      // The copy supplies the terminating zero the C function needs.
      std::string h(Plain(stored));
      return crypto_pwhash_str_verify(h.c_str(), t.data(), t.size()) == 0;
    }
  }
  return false;
}

bool NeedsRehash(std::string_view stored) {
  switch (Classify(stored)) {
    case StoredPassword::none:
      return false;
    case StoredPassword::legacy:
      return true;
    case StoredPassword::hash: {
      if (!InitSodium()) return false;
      std::string h(Plain(stored));
      return crypto_pwhash_str_needs_rehash(h.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
    }
  }
  return false;
}

std::string PassVer(std::string_view text) {
  std::string r(text);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    else if (c >= '0' && c <= '9')
      c = static_cast<char>('0' + (c - '0' + 5) % 10);
  }
  return r;
}

}  // namespace vx::master
