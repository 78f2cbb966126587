#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// One picture of `make screenshots`: a window in one of its shapes. `make` builds the
// window and puts it into that shape; the runner shows it, photographs it with its
// frame and deletes it. A scene that cannot be set up returns nullptr and says why on
// standard error.
struct Scene {
    QString name;
    std::function<QWidget*()> make;
};

std::vector<Scene>& AllScenes();

// A directory of the run's own (settings store, students, courses), removed at the end.
QString SceneWorkDir();

struct SceneRegistration {
    SceneRegistration(const QString& name, std::function<QWidget*()> make);
};

// Registers a scene from a file in scenes/:  CORVANTIS_SCENE(AppBarCompact, "appbar-compact") { ... return w; }
#define CORVANTIS_SCENE(id, name)                                                 \
    static QWidget* scene_##id();                                                 \
    static const SceneRegistration registration_##id(QStringLiteral(name), scene_##id); \
    static QWidget* scene_##id()
