// libFuzzer target for the headless harness's script parser: any text at all must be either
// refused with a reason and the number of a line of the text, or read into commands that each
// name their line, in order, with what each command needs in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace {

using namespace talvo;

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  std::vector<ScriptItem> items;
  try {
    items = ParseScript(text);
  } catch (const ScriptError& e) {
    if (e.line < 1 || e.line > lines || e.message.empty()) std::abort();
    return 0;
  }
  int last_line = 0;
  for (const ScriptItem& item : items) {
    if (item.line < last_line || item.line < 1 || item.line > lines) std::abort();
    last_line = item.line;
    switch (item.kind) {
      case ScriptItem::Kind::Press:
        if (item.buttons != 1 && item.buttons != 2) std::abort();
        [[fallthrough]];
      case ScriptItem::Kind::Move:
        if (item.x < 0 || item.y < 0 || item.x >= kScreenWidth || item.y >= kScreenHeight)
          std::abort();
        break;
      case ScriptItem::Kind::Shot:
      case ScriptItem::Kind::Snap:
        // A name that becomes a file in the shots folder, never a path out of it.
        if (!ValidName(item.name)) std::abort();
        break;
      case ScriptItem::Kind::Key:
        if (item.key.ch < 0 || item.key.ch > 126 || item.key.scan < 0) std::abort();
        break;
      case ScriptItem::Kind::Wait:
      case ScriptItem::Kind::Clock:
      case ScriptItem::Kind::Quit:
      case ScriptItem::Kind::Hide:
      case ScriptItem::Kind::Stop:
        break;
    }
  }
  return 0;
}
