// The access password of the settings record. It is stored as a salted,
// slow hash (Argon2id) in BELEG_NR; a value written by the older reversible
// substitution is still accepted and is then replaced by a hash.
#pragma once

#include <string>
#include <string_view>

namespace vx::master {

// The longest password the check dialog accepts.
inline constexpr size_t kPasswordLength = 8;
// The width BELEG_NR needs to hold a hash.
inline constexpr size_t kStoredPasswordWidth = 128;

enum class StoredPassword { none, hash, legacy };

// What BELEG_NR holds: nothing (blank), a hash, or an old substituted text.
StoredPassword Classify(std::string_view stored);

// The hash to store for `plain` (trailing blanks do not count); "" for an
// empty password. Returns "" also when the hash cannot be computed (out of
// memory), which the caller reports; see HashOrError.
std::string HashPassword(std::string_view plain);

// Whether `typed` is the password `stored` stands for. Exact comparison:
// case counts, trailing blanks do not. An empty stored value accepts only
// an empty input.
bool VerifyPassword(std::string_view stored, std::string_view typed);

// Whether the stored value should be replaced by a fresh hash (an old
// substituted value, or a hash made with weaker settings).
bool NeedsRehash(std::string_view stored);

// The old self-inverse substitution (letters rotated by 13, digits by 5,
// everything else unchanged): applied twice it gives back its input, it
// maps each character to one character and leaves an empty value empty.
// Only used to read values written before passwords were hashed.
std::string PassVer(std::string_view text);

}  // namespace vx::master
