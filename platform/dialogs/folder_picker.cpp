/*
 * Gives dialog channel failures one common prefix before their cause.
 */
#include "platform/dialogs/folder_picker.h"

namespace quillon::dialogs {

std::string dialog_channel_error(std::string_view cause) { return "dialog channel error: " + std::string(cause); }

}  // namespace quillon::dialogs
