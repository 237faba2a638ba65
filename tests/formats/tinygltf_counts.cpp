// Built alone: tinygltf's header is included by this source only, and without
// the library the reader reports that it is missing.
#include "tinygltf_counts.h"

#ifdef VELMORA_HAVE_TINYGLTF
#include <tiny_gltf.h>

namespace {

long tinygltf_Count(const tinygltf::Model& model, int accessor) {
  return accessor >= 0 && accessor < (int)model.accessors.size() ? (long)model.accessors[(size_t)accessor].count : -1;
}

}  // namespace

bool HaveTinyGltf() { return true; }

TinyGltfCounts ReadWithTinyGltf(const std::string& path) {
  TinyGltfCounts out;
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  out.loaded = loader.LoadASCIIFromFile(&model, &error, &warning, path);
  out.message = error + warning;
  if (!out.loaded) return out;
  for (const tinygltf::Mesh& mesh : model.meshes) {
    long vertices = 0, indices = 0;
    for (const tinygltf::Primitive& p : mesh.primitives) {
      const auto position = p.attributes.find("POSITION");
      vertices += position == p.attributes.end() ? -1 : tinygltf_Count(model, position->second);
      indices += tinygltf_Count(model, p.indices);
    }
    out.vertices.push_back(vertices);
    out.faces.push_back(indices / 3);
  }
  for (const tinygltf::Skin& skin : model.skins) out.skinJoints.push_back((long)skin.joints.size());
  for (const tinygltf::Animation& animation : model.animations) {
    out.channels += (long)animation.channels.size();
    for (const tinygltf::AnimationSampler& s : animation.samplers) {
      out.keys.push_back(tinygltf_Count(model, s.input));
      out.values.push_back(tinygltf_Count(model, s.output));
    }
  }
  return out;
}

#else

bool HaveTinyGltf() { return false; }

TinyGltfCounts ReadWithTinyGltf(const std::string&) {
  TinyGltfCounts out;
  out.message = "built without tinygltf";
  return out;
}

#endif
