#include "platform/model/ModelData.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sd::model {

Mat4 NodeData::LocalMatrix() const {
    if (hasMatrix)
        return matrix;
    // The slicing tool's cut positions come from these matrices: keep the order of operations.
    Mat4 m(1.0f);
    m = glm::translate(m, translation);
    m = m * glm::mat4_cast(rotation);
    m = glm::scale(m, scale);
    return m;
}

std::vector<Mat4> ModelData::WorldMatrices() const {
    std::vector<Mat4> world(nodes.size(), Mat4(1.0f));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeData& n = nodes[i];
        world[i] = (n.parent >= 0 ? world[static_cast<std::size_t>(n.parent)] : Mat4(1.0f)) *
                   n.LocalMatrix();
    }
    return world;
}

}  // namespace sd::model
