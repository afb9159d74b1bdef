#pragma once

// The walks that tell, without the schema validator, a file that follows
// its schema.

#include "cursor/check_view.h"

namespace zevxmlul::check {

// Whether the file follows its format's schema, told by one walk of the
// view: true only where the schema validator would report nothing (a file
// it cannot vouch for goes to the validator).
bool DirectoryFollowsSchema(const cursor::CheckView& view);
bool PrintListFollowsSchema(const cursor::CheckView& view);
bool ProfilesFollowsSchema(const cursor::CheckView& view);

}  // namespace zevxmlul::check
