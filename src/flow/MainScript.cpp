#include "flow/MainScript.h"

#include "flow/AnalyticsHelper.h"
#include "flow/SceneLoader.h"

namespace sd::flow {

MainScript::MainScript() {
    Instance = Ref<MainScript>(this);
}

void MainScript::Awake() {
    AnalyticsHelper::Init();
    SceneLoader::GameStart();
}

}  // namespace sd::flow
