#include "flow/MainScript.h"

#include "flow/SceneLoader.h"

namespace sd::flow {

MainScript::MainScript() {
    Instance = Ref<MainScript>(this);
}

void MainScript::Awake() {
    SceneLoader::GameStart();
}

}  // namespace sd::flow
