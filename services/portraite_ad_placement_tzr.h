#pragma once
// A house-ad placement: an image that shows house-ad image 1 or 2 and opens
// its click-through address when tapped. Its holder (ad_place_holder_tzr.h)
// writes the address and, for Random, picks the picture.

#include <memory>
#include <span>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "kits/backend/task.h"

enum class AdPlacementType_Tzr { Left = 0, Right = 1, Random = 2 };

class PortraiteAdPlacement_Tzr : public engine::Behaviour {
public:
    /// Where a tap goes; written by the holder.
    std::string linkTo;

private:
    engine::Ref<engine::Image> Img;
    engine::Ref<engine::Image> Img2;

public:
    AdPlacementType_Tzr thisAdType = AdPlacementType_Tzr::Left;

private:
    engine::Color temp{1, 1, 1, 1};

public:
    /// The scene's wiring: the picture element and its companion.
    void setImages(engine::Image* img, engine::Image* img2);
    engine::Image* image() const { return Img.get(); }
    engine::Image* companion() const { return Img2.get(); }

    /// Left and Right show their image (opaque) or go transparent when it is
    /// none, keeping whatever sprite the element held; Random leaves the
    /// picture alone. The companion always takes the picture's colour.
    void refreshAds();
    /// 1: image 1, 2: image 2, as Left and Right above; other values change only the companion.
    void setRandom(int count);
    /// Opens linkTo when it is set and the picture element holds a sprite.
    /// Only http, https and market addresses without white space or control
    /// characters are opened; others are an error line saying which rule failed.
    void onImageClick();
    /// Why the tap would not open `url` (the end of its error line, such as
    /// "only http, https and market addresses open"); empty when it opens
    /// or when `url` is empty (a tap on an empty address does nothing).
    static std::string linkRefusal(const std::string& url);

    using TextureResult = kits::backend::Task<std::shared_ptr<const engine::Texture2D>>;
    /// Downloads a picture from an http(s) address without blocking the frame
    /// (time-out and size limit as the backend's fetches), polling every 33 ms
    /// of unscaled time. Completes on the main thread with the texture, or with
    /// nullptr after a network error, an HTTP error status or a body that is
    /// not a picture within the texture caps. An address that is not http(s)
    /// completes it faulted with the reason. Needs a current world.
    static TextureResult GetRemoteTexture(const std::string& url);

    void OnEnable() override;
    std::span<const engine::Operation> operations() const override;

private:
    friend struct PortraiteAdPlacementRegistration;
    void show(const std::shared_ptr<const engine::Sprite>& sprite);
    void matchCompanion();
};
