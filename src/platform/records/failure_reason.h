// How the record-file functions give the reason of a failure, for their own use: in `why`, when the
// caller asked for it.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace talvo::record_detail {

// Gives the reason (when asked for) and false, so a check can say `return Fail(why, ...)`.
inline bool Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// What failed and the system's word for errno: "cannot read: Permission denied".
inline std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace talvo::record_detail
