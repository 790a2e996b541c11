#pragma once
// Error lines a clean start of the main scene may still show: the menu's own
// diagnostic of how long it keeps the overlay (an error line by design), the
// daily popup's toast (an error line off Android), and,
// while the city, hero, enemy and display templates or their assets are not in
// the content yet, the lines that name exactly those. Once a template file or
// asset exists, lines about it count as errors again.

#include <string_view>

#include "engine/core/log.h"

namespace testing_support {

/// "waitmore for Menu" / "don't wait for Menu".
bool isMenuWaitLine(std::string_view text);
/// A line about a template, asset or object path that the content does not hold yet.
bool isContentStillToComeLine(std::string_view text);
/// A toast off Android ("Toast=…"): the daily popup announces its day as the main scene is built.
bool isToastLine(std::string_view text);
/// Any of the above.
bool isExpectedMainSceneLine(std::string_view text);

}  // namespace testing_support
