/*
 * Builds the mission test scene in code and keeps raw pointers to its parts for the tests. The
 * constructor only registers two scenes; the objects appear when build() runs, either called
 * directly or through a load of the main scene. build() goes from the menu to the game-over page,
 * the hero and the manager, since the later parts are wired to the earlier ones. A rebuild
 * overwrites the pointers and refills the lists, while the loading overlay is carried over.
 */
#include "tests/game/mission_fixture.h"

#include "engine/anim/humanoid_controller.h"
#include "engine/core/property_registry.h"
#include "engine/ui/rect_transform.h"
#include "kits/shooter/enemy_ai.h"
#include "kits/shooter/health.h"

namespace mission_test {

// Each class name is looked up in the property registry and becomes a component of the single
// root, in the order given; an empty list gives a bare object. The root is turned 90 degrees about
// y, so a spawn that keeps the template's rotation differs from one at identity.
std::shared_ptr<const engine::Template> makeTemplate(const std::string& name, std::vector<std::string> classes) {
    engine::PackedTree tree;
    tree.source = "templates/" + name + ".json";
    engine::PackedObject root;
    root.name = name;
    root.rotation = engine::Quaternion::euler({0, 90, 0});
    for (const std::string& cls : classes) {
        engine::PackedComponent c;
        c.cls = engine::PropertyRegistry::global().findClass(cls);
        root.components.push_back(c);
    }
    tree.roots.push_back(std::move(root));
    return std::make_shared<const engine::Template>(name, std::move(tree));
}

MissionFixture::MissionFixture() {
    normal = engine::HumanoidController::standard();
    casting = engine::HumanoidController::casting();
    // A reload of the main scene builds the same small scene again.
    engine::SceneDefinition loading{"Loading_scene", {}, [] {}};
    // The lambda reads m_enemyCount when the scene loads, not here, so a reload repeats the count
    // last passed to build(). It holds this, so the scene must not be loaded once the fixture is
    // gone.
    engine::SceneDefinition main{"Vantoro_scene", {}, [this] { build(m_enemyCount); }};
    world().scenes().setBuildList({loading, main});
}

void MissionFixture::build(int enemyCount) {
    m_enemyCount = enemyCount;
    // Lives to the end of the function, so the references between components below are all
    // assigned before the batch closes.
    engine::World::Batch batch(world());

    // The loading overlay survives from the loading scene.
    if (!Loading_kv::mee->get()) {
        overlay = &engine::createUIObject("LoadingCanvas");
        // A persistent object outlives a scene change, so the check above has to skip this block
        // on a reload; otherwise a second overlay would join the first.
        overlay->markPersistent();
        auto& screen = overlay->addComponent<Loading_kv>();
        screen.setEnabled(false);  // it started back in the loading scene; only its overlay is used here
        // This static reference is what the check above tests, so setting it makes the next
        // build() keep this overlay.
        Loading_kv::mee = &screen;
    }

    engine::GameObject& canvas = engine::createUIObject("Canvas");
    engine::GameObject& menuObject = engine::createUIObject("MenuPage", &canvas.transform());
    engine::GameObject& fade = engine::createUIObject("FadeImage", &canvas.transform());
    engine::GameObject& pause = engine::createUIObject("PausePage", &canvas.transform());
    pause.setActive(false);
    engine::GameObject& equipment = engine::createUIObject("EquipmentWindow", &canvas.transform());
    equipment.setActive(false);
    engine::GameObject& aim = engine::createUIObject("AimCanvas", &canvas.transform());
    engine::GameObject& training = engine::createUIObject("TrainingPage", &canvas.transform());

    menu = &menuObject.addComponent<MenuPage>();
    menu->fadeImage = &fade;
    menu->pausePage = &pause;
    // The list holds raw pointers to the strips of the previous build, so it is emptied before the
    // new ones go in.
    strips.clear();
    for (int i = 0; i < kStrips; ++i) {
        engine::GameObject& s = engine::createUIObject("Strip " + std::to_string(i), &menuObject.transform());
        auto& group = s.addComponent<engine::CanvasGroup>();
        // With alpha at 0.5 and the Play button below not interactable, a strip starts dimmed and
        // locked. One that is found open was opened by other code than this.
        group.alpha = 0.5f;
        auto& strip = s.addComponent<MissionStrip>();
        engine::GameObject& play = engine::createUIObject("Play", &s.transform());
        auto& playButton = play.addComponent<engine::Button>();
        playButton.interactable = false;
        // The click target is given by name, so renaming the method on MissionStrip means changing
        // this string too.
        playButton.bind(strip, "PlayButtonClick");
        engine::GameObject& video = engine::createUIObject("WatchVideo", &s.transform());
        video.addComponent<engine::Button>().bind(strip, "watchVideo");
        engine::GameObject& title = engine::createUIObject("Title", &s.transform());
        auto& label = title.addComponent<engine::Text>();
        // Titles count from 1 and i from 0: strip 0 reads "Mission 1" and strip 5 reads "Mission
        // 6".
        label.text = "Mission " + std::to_string(i + 1);
        strip.playButton = &playButton;
        strip.watchVideoButton = video.getComponent<engine::Button>();
        strip.MissionThemeText = &label;
        strip.forAlpha = &group;
        menu->AllLevels.emplace_back(&strip);
        strips.push_back(&strip);
    }

    engine::GameObject& pageObject = engine::createUIObject("GameOverPage", &canvas.transform());
    pageObject.setActive(false);
    page = &pageObject.addComponent<GameOver>();
    for (const char* name : {"Title", "Rewards", "KilledCount"}) {
        auto& label = engine::createUIObject(name, &pageObject.transform()).addComponent<engine::Text>();
        // name is a plain C string; without the std::string, == would compare addresses instead of
        // text.
        if (std::string(name) == "Title") page->TitleText = &label;
        if (std::string(name) == "Rewards") page->rewards = &label;
        if (std::string(name) == "KilledCount") page->KilledCount = &label;
    }
    page->aimCanvas = &aim;

    hero = &world().createObject("FullPlayer");
    heroAnimator = &hero->addComponent<engine::Animator>(normal);
    engine::GameObject& front = world().createObject("PlayerFrontPosition", &hero->transform());
    front.transform().setLocalPosition({0, 1, 2});
    engine::GameObject& shooter = world().createObject("ShooterPoint", &hero->transform());
    engine::GameObject& ring = world().createObject("RingPosition", &hero->transform());
    ring.transform().setLocalPosition({0, 0.1f, 0});
    player = &hero->addComponent<PlayerController>();
    player->playerFrontPosition = &front;
    player->shooterPoint = &shooter;
    player->ringPosition = &ring.transform();

    engine::GameObject& spawns = world().createObject("SpawnPoints");
    engine::GameObject& managerObject = world().createObject("GameManager");
    manager = &managerObject.addComponent<M_GameManager>();
    guns = &managerObject.addComponent<GunSelection>();
    guns->equipmentWindow = &equipment;
    manager->GameOverPage = page;
    manager->FullPlayer = hero;
    manager->trainingPage = &training;
    manager->normalAnimator = normal;
    manager->powerANimator = casting;
    manager->effectRing = makeTemplate("EffectRing");
    manager->snowStormEffect = makeTemplate("SnowStorm");
    for (int i = 0; i < kLevels; ++i) {
        engine::GameObject& point = world().createObject("Hero " + std::to_string(i), &spawns.transform());
        point.transform().setPosition(heroSpawn(i));
        manager->PlayerSpawnPoints.emplace_back(&point);
        // Each level adds one hero point and one enemy list, so both vectors share the level as
        // index. Level 2 still adds its empty list; leaving it out would move the enemies of level
        // 3 to index 2.
        EnemySpawnPoints list;
        for (int e = 0; e < enemiesOfLevel(i); ++e) {
            engine::GameObject& p =
                world().createObject("L" + std::to_string(i) + " E" + std::to_string(e), &spawns.transform());
            // The third point of level 1, enemySpawn(1, 2), lands at (1, 0, 12).
            p.transform().setPosition(enemySpawn(i, e));
            list.SpwanPoint.emplace_back(&p.transform());
        }
        manager->_EnemySpawnPoints.push_back(std::move(list));
    }
    enemies.clear();
    for (int i = 0; i < kEnemies; ++i) {
        engine::GameObject& enemy = world().createObject("EnemyAI " + std::to_string(i));
        enemy.setTag("Enemy");
        enemy.transform().setPosition(enemyHome(i));
        // Only the first enemyCount objects get health and behaviours, yet all of them are tagged
        // and handed to the manager. With build(1), enemy 0 is a full enemy and enemies 1 to 3 are
        // bare objects.
        if (i < enemyCount) {
            enemy.addComponent<kits::shooter::Health>().maxHealth = 50;
            enemy.addComponent<kits::shooter::EnemyAI>();
            enemy.addComponent<EnemyController>();
        }
        manager->enemyRagdoll.emplace_back(&enemy);
        enemies.push_back(&enemy);
    }
}

}  // namespace mission_test
