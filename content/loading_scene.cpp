#include "engine/core/world.h"
#include "content/scenes.h"
#include "progression/loading_kv.h"
#include "services/ad_controller.h"

namespace content {

void buildLoadingScene() {
    using namespace engine;
    GameObject& canvas = createUIObject("LoadingCanvas");
    auto& screen = canvas.addComponent<Loading_kv>();

    GameObject& background = createUIObject("Background", &canvas.transform());
    background.addComponent<Image>().color = Color{0.05f, 0.06f, 0.09f, 1};

    GameObject& bar = createUIObject("LoadingBar", &canvas.transform());
    auto& barImage = bar.addComponent<Image>();
    barImage.type = Image::Type::Filled;
    barImage.color = Color{0.95f, 0.55f, 0.1f, 1};
    barImage.setFillAmount(0);
    static_cast<RectTransform&>(bar.transform()).setSizeDelta({600, 24});
    static_cast<RectTransform&>(bar.transform()).setAnchoredPosition({0, -200});

    GameObject& spinner = createUIObject("Spinner", &canvas.transform());
    auto& spinnerImage = spinner.addComponent<Image>();
    spinnerImage.type = Image::Type::Filled;
    spinnerImage.setFillAmount(0);
    spinner.addComponent<Loading>();

    GameObject& adManager = GameObject::create("AdManager");
    adManager.setActive(false);
    auto& controller = adManager.addComponent<AdController>();
    GameObject& ads = GameObject::create("FBAds", &adManager.transform());
    ads.setActive(false);
    controller.FBAdsGameObject = &ads;

    screen.filler = &barImage;
    screen.AdManagerObj = &adManager;
}

}  // namespace content
