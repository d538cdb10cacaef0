/*
 * Builds the one text that an asset error carries.
 */
#include "asset_data.h"

namespace talvo::assetc {

// Copies both views, since the error may outlive them.
AssetError::AssetError(std::string_view file, int line, std::string_view message)
    : std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": " +
                         std::string(message)) {}

}  // namespace talvo::assetc
