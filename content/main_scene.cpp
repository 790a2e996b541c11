#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/core/world.h"

namespace content {

namespace {

struct MainSceneData {
    nlohmann::json objects = nlohmann::json::array();
};

engine::Vector3 vec3(const nlohmann::json& node, const char* key, engine::Vector3 fallback, const std::string& at = {}) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
        throw std::runtime_error(at + ": '" + key + "' must be three numbers");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

void expectBool(const nlohmann::json& node, const char* key, const std::string& at) {
    if (node.contains(key) && !node[key].is_boolean())
        throw std::runtime_error(at + ": '" + key + "' must be true or false");
}

void validate(const nlohmann::json& objects, const std::string& where) {
    if (!objects.is_array()) throw std::runtime_error(where + " must be a list");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& o = objects[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        if (!o.is_object() || !o.contains("name") || !o["name"].is_string())
            throw std::runtime_error(at + " needs a text 'name'");
        vec3(o, "position", {}, at);
        vec3(o, "rotation", {}, at);
        vec3(o, "scale", {}, at);
        expectBool(o, "ui", at);
        expectBool(o, "active", at);
        if (o.contains("children")) validate(o["children"], at + ".children");
    }
}

void create(const nlohmann::json& objects, engine::Transform* parent) {
    for (const auto& o : objects) {
        bool ui = o.value("ui", false);
        engine::GameObject& object = ui ? engine::createUIObject(o["name"].get<std::string>(), parent)
                                        : engine::GameObject::create(o["name"].get<std::string>(), parent);
        object.transform().setLocalPosition(vec3(o, "position", {}));
        object.transform().setLocalEulerAngles(vec3(o, "rotation", {}));
        object.transform().setLocalScale(vec3(o, "scale", engine::Vector3::one()));
        if (o.contains("children")) create(o["children"], &object.transform());
        if (!o.value("active", true)) object.setActive(false);
    }
}

}  // namespace

engine::SceneDefinition mainSceneDefinition() {
    auto data = std::make_shared<MainSceneData>();
    auto text = std::make_shared<std::optional<std::string>>();
    engine::SceneDefinition scene;
    scene.name = kMainSceneName;
    scene.preparation = [data, text] {
        // Reading, parsing and checking the layout are separate steps, so the
        // load spreads over frames and the bar moves.
        return std::vector<std::function<void()>>{
            [text] {
                std::filesystem::path file = dataDir() / "vantoro_scene.json";
                std::ifstream in(file);
                text->reset();
                if (!in) {
                    engine::Log::error("Cannot read " + file.string() + "; the main scene starts empty");
                    return;
                }
                std::stringstream buffer;
                buffer << in.rdbuf();
                *text = buffer.str();
            },
            [data, text] {
                data->objects = nlohmann::json::array();
                if (!text->has_value()) return;  // already reported
                auto parsed = nlohmann::json::parse(**text, nullptr, false);
                if (parsed.is_discarded() || !parsed.is_object()) {
                    engine::Log::error("vantoro_scene.json is not a JSON object; the main scene starts empty");
                    return;
                }
                data->objects = parsed.value("objects", nlohmann::json::array());
            },
            [data] {
                try {
                    validate(data->objects, "objects");
                } catch (const std::exception& e) {
                    engine::Log::error(std::string("vantoro_scene.json: ") + e.what() +
                                       "; the main scene starts empty");
                    data->objects = nlohmann::json::array();
                }
            },
        };
    };
    scene.build = [data] { create(data->objects, nullptr); };
    return scene;
}

}  // namespace content
