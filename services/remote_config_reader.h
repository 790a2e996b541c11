#pragma once
// The walk that turns the activated remote values into the live settings of
// AdController: a fixed list of keys, read in order, each with its own rule.
// A value that does not parse stops the walk there, for this process.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RemoteConfigReader {
public:
    /// The activated value of a key as text; empty when the service has none.
    using ValueSource = std::function<std::string(std::string_view key)>;
    /// Activates the ad object; false when there is none to activate.
    using ActivateAdObject = std::function<bool()>;

    /// What one step of the walk did.
    struct Step {
        int row = 0;           ///< 1..30; 0 for the two steps without a key
        std::string key;       ///< remote key; empty for the steps without one
        std::string target;    ///< live setting or "store KEY"
        std::string text;      ///< the remote text as read
        bool changed = false;  ///< false: the rule kept the field as it was
        std::string value;     ///< the target's value after the step, as text
    };

    struct Report {
        std::vector<Step> steps;
        bool completed = false;        ///< reached "READ DONE"
        bool adObjectActivated = false;
        int stopRow = 0;               ///< row that stopped the walk; 0 when none did
        std::string stopKey;
        std::string stopReason;        ///< also written to the log as an error
    };

    /// The keys the walk reads, in the order it reads them: row N is keys()[N-1].
    static const std::vector<std::string_view>& keys();

    /// Runs the walk once: writes the live settings and the persistent float
    /// keys, activates the ad object after the placement identifiers, logs as it goes.
    static Report walk(const ValueSource& values, const ActivateAdObject& activateAdObject);

    /// A decimal integer: white space and a leading sign around ASCII digits,
    /// within the 32-bit signed range.
    static std::optional<int> parseInteger(std::string_view text);
    /// The separators of a number format.
    struct NumberFormat {
        std::string decimalPoint = ".";
        std::string groupSeparator;  ///< empty: none
    };
    /// The device's number format: the numeric locale the environment names
    /// (LC_ALL, LC_NUMERIC, LANG), read afresh at each call without touching
    /// the process's own locale, which stays "C" for every other text. A
    /// locale the machine does not have reads as "C": "." and no groups.
    static NumberFormat deviceNumberFormat();
    /// The format of a locale named by the player ("de_DE", "fr_FR.UTF-8"):
    /// a bare name prefers its UTF-8 form, as remote values are UTF-8. Empty
    /// is the device's; so is a name that is not a plain locale name (no
    /// paths, no "LC_…=" lists) or that the machine lacks, with one error line.
    static NumberFormat namedNumberFormat(std::string_view localeName);
    /// The player's "number language" (the settings page's Set_NumberLocale)
    /// as a format; what the game's walk reads. `config check` has no player.
    static NumberFormat playerNumberFormat();
    /// The walk with its decimals read in `numbers`; the one above reads the device's.
    static Report walk(const ValueSource& values, const ActivateAdObject& activateAdObject, const NumberFormat& numbers);
    /// A decimal number in `format`: white space, sign, group separators in
    /// the whole part, decimal separator, exponent. Beyond the float range is
    /// no number.
    static std::optional<float> parseNumber(std::string_view text, const NumberFormat& format);
    /// The same in the device's number format: what the walk's rows 3 to 6 use.
    static std::optional<float> parseNumber(std::string_view text);
    /// Length in UTF-16 code units of UTF-8 text.
    static std::size_t utf16Length(std::string_view text);
};
