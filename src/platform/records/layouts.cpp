#include "platform/records/layouts.h"

namespace talvo {

const RecordLayout& SettingsLayout() {
  static const RecordLayout layout{
      "TALVO SETTINGS",
      {
          {"C_NME", FieldType::Text, 0, kSchemeNameBytes},
          {"C_NUM", FieldType::Int16List, 22, kSchemeColors},
          {"SRE", FieldType::Real, 32, 1},
          {"SOUND", FieldType::Int16, 40, 1},
          {"HELP", FieldType::Int16, 42, 1},
      },
      44,
  };
  return layout;
}

const RecordLayout& SongLayout() {
  static const RecordLayout layout{
      "TALVO SONG",
      {
          {"FREQUENCY", FieldType::Int16, 2, 1},
          {"DURATION", FieldType::Int16, 0, 1},
      },
      4,
  };
  return layout;
}

}  // namespace talvo
