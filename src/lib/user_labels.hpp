#pragma once
// The sizes of names the user gives (playlists, saved stations) and of a mixtape's
// label text. Each is sent with every list that shows it, so a name of megabytes
// would make every such answer as large; longer ones are refused.
#include <cstddef>
#include <string_view>

namespace orvanta {

// A name's length in characters (code points), at most; far beyond any real name.
inline constexpr size_t kMaxNameCharacters = 1000;

// A mixtape label's JSON text (tape, label, colour and note), in bytes, at most.
inline constexpr size_t kMaxLabelBytes = 4096;

// Throws AppError (Msg) "{what} is too long (at most 1000 characters)" when the
// name is longer; `what` is the name's kind as a sentence begins it, such as
// "The playlist name".
void check_name_size(std::string_view what, std::string_view name);

// Throws AppError (Msg) "Invalid label: longer than 4096 bytes" when the label's
// text is longer.
void check_label_size(std::string_view label);

}  // namespace orvanta
