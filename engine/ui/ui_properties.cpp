// The interface toolkit's fields in the property registry.

#include "engine/ui/ui_properties.h"

#include "engine/core/property_registry.h"
#include "engine/ui/active_switch.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_page.h"
#include "engine/ui/portrait_rect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/show_while_active.h"
#include "engine/ui/text.h"

namespace engine::detail {

namespace {

// The shape shared by both directions of onClick: bindingsToValue builds records with these three
// member names and valueToBindings looks them up by the same names, so a renamed member must
// change in all three places.
FieldType bindingType() {
    return listOf(recordOf({{"target", componentRefType<Behaviour>()},
                            {"operation", scalarType(ValueKind::Text)},
                            {"argument", scalarType(ValueKind::Text)}}));
}

// Writes one record for each binding, in the order of onClick. A binding without an argument gets
// an empty Value instead of empty text, which keeps "no argument" apart from an argument that is
// "".
Value bindingsToValue(const Button& button) {
    ValueList list;
    for (const Button::Binding& b : button.onClick) {
        ObjectReference target;
        // The target is stored as the behaviour itself, not its game object, so valueToBindings
        // can take it back directly without searching for the operation.
        target.target = Ref<Object>(static_cast<Object*>(b.target.get()));
        list.push_back(ValueRecord{{"target", Value(std::move(target))},
                                   {"operation", Value(b.operation)},
                                   {"argument", b.argument ? Value(*b.argument) : Value()}});
    }
    return Value(std::move(list));
}

// A binding's target is the behaviour named by class ("Page:MenuPage"), else the
// first behaviour of the object that has the operation, else its first behaviour.
bool valueToBindings(Button& button, const Value& in, std::string& error) {
    // Built on the first call and reused by later ones.
    static const FieldType type = bindingType();
    Value v;
    // Everything below reads the converted value without null checks on the list, the records or
    // their members, so this conversion has to come first and its failure has to end the call.
    if (!convertValue(type, in, v, error)) return false;
    std::vector<Button::Binding> bindings;
    for (const Value& item : *v.as<ValueList>()) {
        const auto& record = *item.as<ValueRecord>();
        Button::Binding b;
        // The operation is read before the target because choosing a behaviour on a game object
        // depends on it.
        if (auto* op = findMember(record, "operation")->as<std::string>()) b.operation = *op;
        if (b.operation.empty()) {
            // Each earlier item has added exactly one binding, so the size of the list is also the
            // index of the current item: a fault in the third item is reported as [2].
            error = "[" + std::to_string(bindings.size()) + "] needs an operation";
            return false;
        }
        // Left unset when the member holds no text, the counterpart of the empty Value written by
        // bindingsToValue.
        if (auto* arg = findMember(record, "argument")->as<std::string>()) b.argument = *arg;
        const auto* ref = findMember(record, "target")->as<ObjectReference>();
        Object* target = ref ? ref->target.get() : nullptr;
        // Only a reference that gives a path and finds nothing is an error. No reference, or one
        // with neither object nor path, is accepted and leaves the binding with a null target.
        if (ref && !target && !ref->path.empty()) {
            error = "[" + std::to_string(bindings.size()) + "] target names nothing: " + ref->path;
            return false;
        }
        // A target that is already a behaviour is used as it is. A game object is resolved to one
        // of its behaviours below, and any other kind of object stays null here and is refused by
        // the later check.
        Behaviour* behaviour = dynamic_cast<Behaviour*>(target);
        if (auto* object = dynamic_cast<GameObject*>(target)) {
            // A named component is final: if the name yields no behaviour, the result is null and
            // the item fails, with no fallback to the search by operation.
            if (!ref->component.empty()) {
                behaviour = dynamic_cast<Behaviour*>(
                    pickComponent(object, typeid(Behaviour), ref->component,
                                  [](Object* o) -> Component* { return dynamic_cast<Behaviour*>(o); }));
            } else {
                // Takes the first match in component order, so when two behaviours on the object
                // offer the same operation, the reference must name the component to reach the
                // second.
                for (Behaviour* candidate : object->getComponents<Behaviour>())
                    if (candidate->findOperation(b.operation)) {
                        behaviour = candidate;
                        break;
                    }
                if (!behaviour) behaviour = object->getComponent<Behaviour>();
            }
        }
        if (target && !behaviour) {
            error = "[" + std::to_string(bindings.size()) + "] target has no behaviour: " + ref->path;
            return false;
        }
        b.target = behaviour;
        bindings.push_back(std::move(b));
    }
    // Replaces the old bindings only after every item has passed, so a failed call leaves the
    // button as it was.
    button.onClick = std::move(bindings);
    return true;
}

}  // namespace

// Properties read and written through methods use property() or custom(), while plain members use
// field(). Enum names are given by position alone, so each list must follow the order of its
// enumerators; for Text::Alignment that is Left, Center, Right.
void registerUiClasses(PropertyRegistry& r) {
    r.add<RectTransform>("RectTransform", "Transform")
        .property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
        .property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
    registerRectTransformLayout(r);
    // Image, Icon and Text name Graphic as their base and so do not list color themselves.
    r.add<Graphic>("Graphic", "Behaviour").field("color", &Graphic::color).noFactory();
    r.add<Image>("Image", "Graphic")
        .field("type", &Image::type, enumType({"Simple", "Filled"}))
        .custom(
            "sprite", assetType("Sprite"),
            [](const Image& image) {
                // An image without a sprite still yields a reference of type "Sprite", with no
                // name and a null asset.
                AssetReference a{"Sprite", {}, nullptr};
                if (image.sprite) {
                    a.asset = image.sprite;
                    // The asset table's name comes first; the sprite's own name serves only when
                    // the table has none for it.
                    a.name = AssetTable::global().nameOf("Sprite", image.sprite.get());
                    if (a.name.empty()) a.name = image.sprite->name;
                }
                return Value(std::move(a));
            },
            [](Image& image, const Value& in, std::string& error) {
                static const FieldType type = assetType("Sprite");
                Value v;
                if (!convertValue(type, in, v, error)) return false;
                // This cast checks nothing at run time and relies on the conversion to the
                // "Sprite" asset type just above. A null asset passes through and clears the
                // sprite.
                image.sprite = std::static_pointer_cast<const Sprite>(v.as<AssetReference>()->asset);
                return true;
            })
        .field("preserveAspect", &Image::preserveAspect)
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
    r.add<Canvas>("Canvas", "Enableable").field("sortingOrder", &Canvas::sortingOrder);
    r.add<CanvasScaler>("CanvasScaler", "Enableable")
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode,
               enumType({"MatchWidthOrHeight", "Expand", "Shrink", "ByOrientation"}))
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .field("portraitWidth", &CanvasScaler::portraitWidth);
    r.add<ActiveSwitch>("ActiveSwitch", "Behaviour").field("target", &ActiveSwitch::target);
    r.add<ShowWhileActive>("ShowWhileActive", "Behaviour").field("target", &ShowWhileActive::target);
    r.add<HideWhenShown>("HideWhenShown", "Behaviour").field("targets", &HideWhenShown::targets);
    r.add<Icon>("Icon", "Graphic")
        .field("shape", &Icon::shape,
               enumType({"Heart", "Ammo", "Skull", "Coins", "Star", "StarOutline", "Pause", "Close", "Gear", "Lock", "Play",
                         "Arrow"}))
        .field("angle", &Icon::angle);
    r.add<Text>("Text", "Graphic")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment, enumType({"Left", "Center", "Right"}));
    r.add<Button>("Button", "Behaviour")
        .field("interactable", &Button::interactable)
        .field("clickSound", &Button::clickSound)
        .custom("onClick", bindingType(), bindingsToValue, valueToBindings);
    r.add<PortraitRect>("PortraitRect", "Enableable")
        .field("anchorMin", &PortraitRect::anchorMin)
        .field("anchorMax", &PortraitRect::anchorMax)
        .field("anchoredPosition", &PortraitRect::anchoredPosition)
        .field("sizeDelta", &PortraitRect::sizeDelta)
        .field("pivot", &PortraitRect::pivot)
        .field("usePosition", &PortraitRect::usePosition);
    r.add<ModalPage>("ModalPage", "Behaviour")
        .field("rank", &ModalPage::rank)
        .field("backdrop", &ModalPage::backdrop)
        .field("backButton", &ModalPage::backButton);
    r.add<BackButton>("BackButton", "Behaviour").field("button", &BackButton::button);
    r.add<BackKeyRouter>("BackKeyRouter", "Behaviour");
    r.add<CanvasGroup>("CanvasGroup", "Behaviour").field("alpha", &CanvasGroup::alpha);
    // verticalOffset is computed from the layout, not stored. Writing it moves the content,
    // clamped to the extent at that moment, and does nothing while vertical is false, so the
    // outcome depends on the content, viewport and screen size when it is written.
    r.add<ScrollRect>("ScrollRect", "Behaviour")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("vertical", &ScrollRect::vertical)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("dragThreshold", &ScrollRect::dragThreshold)
        .field("step", &ScrollRect::step)
        .property("verticalOffset", &ScrollRect::verticalOffset, &ScrollRect::setVerticalOffset);
}

}  // namespace engine::detail
