#pragma once
// The live settings of AdController in one table: each static field with its
// type, the remote key the walk reads for it, the walk's row and rule, and the
// tokens a warning knows. The remote-configuration walk, `vantoro config
// show`, the property registry and `vantoro config check` all iterate this
// table, so a setting is written down once.
//
// Rows are in the fields' declared order. The walk reads the remote keys in
// its own order (`row`, 1 to 30); rows 3 to 6 have no field: their values go
// to the stored float of the key's name.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/statics.h"
#include "engine/render/sprite.h"

class AdController;

namespace live_settings {

/// What the walk does with a key's text.
enum class Rule {
    None,              ///< not read from the remote configuration
    AssignIfAny,       ///< non-empty: assign
    LogThenAssignIfAny,///< log "KEY" + text at error level, then as AssignIfAny (row 1)
    AssignIfAnyReadAgain,  ///< as AssignIfAny, the value read a second time (row 8)
    StoreNumberIfAny,  ///< non-empty: a decimal number in the device's format, stored as a float
    FlagIfThreeChars,  ///< non-empty and 3 UTF-16 units or more: true; never false
    FlagIfAny,         ///< non-empty: true; never false
    IntegerIfAny,      ///< non-empty: a decimal integer
    IntListIfAny,      ///< non-empty: clear, then each "_" part as a decimal integer
    TextListIfAny,     ///< non-empty: log "KEY=" + text, then the "_" parts
    AssignWithFlag,    ///< always: assign; non-empty also sets needFBAdOnLCLFalso (row 15)
    Assign,            ///< always: assign, empty included
    Presence,          ///< always: whether the text is non-empty
    SetByRow,          ///< written by another row's rule (needFBAdOnLCLFalso by row 15)
};

using Field = std::variant<std::monostate, engine::Static<bool>*, engine::Static<int>*, engine::Static<std::string>*,
                           engine::Static<std::vector<std::string>>*, engine::Static<std::vector<int>>*,
                           engine::Static<std::shared_ptr<const engine::Sprite>>*,
                           engine::Static<engine::Ref<AdController>>*, engine::StaticFlag*>;

struct Setting {
    const char* name;       ///< the field's name; for rows 3 to 6 the stored key
    Field field;            ///< monostate for rows 3 to 6
    const char* remoteKey;  ///< "" when the walk reads none for it
    int row;                ///< the walk's row, 1..30; 0 when none reads it
    Rule rule;
    bool registered;        ///< a static field of the property registry (the private ones are not)
    /// Placement tokens for which a page asks (`needFBBanner`, `needFBAd`).
    std::vector<std::string_view> pageTokens;
    /// Other tokens the setting understands: banner slots "1" and "2",
    /// "onLCLFalso", the ad network B codes of `adsSdkData`.
    std::vector<std::string_view> otherTokens;

    /// "bool", "int", "text", "text array", "int list", "sprite", "controller"; "float" for a stored key.
    std::string typeName() const;
    /// The value as `config show` prints it: texts quoted and escaped, lists in brackets.
    std::string shown() const;
    /// The value as the walk's report gives it: texts as they are, lists joined by "_".
    std::string plain() const;
};

/// Every row, in the fields' declared order.
std::span<const Setting> all();
/// The rows the walk reads, in its order (row 1 first); row N is walkRows()[N-1].
const std::vector<const Setting*>& walkRows();
/// The row whose field (or stored key) is `name`; nullptr when none.
const Setting* find(std::string_view name);

/// The rule of a placement token: an ordinal, case-sensitive substring test.
inline bool hasToken(const std::string& setting, std::string_view token) {
    return setting.find(token) != std::string::npos;
}

/// A "_" list split as the walk splits it: empty parts kept, no trimming.
std::vector<std::string> splitUnderscore(std::string_view text);

}  // namespace live_settings
