#pragma once

// Umbrella header: every public type and all 39 exports.

#include "zevxmlul/version.h"
#include "zevxmlul/types.h"
#include "zevxmlul/last_error.h"
#include "zevxmlul/code_page.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/xml_cursor.h"
#include "zevxmlul/directory.h"
#include "zevxmlul/printlist.h"
#include "zevxmlul/csblist.h"
#include "zevxmlul/profiles.h"
#include "zevxmlul/results.h"
