// Blender reader, everything but geometry: stored list links, textures, images
// (pictures packed in the file kept in the import's private folder), materials and the
// one armature with its deforming bones, pivots and root.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcmp(), strcmp(), strncpy()

#include "formats/blend.h"
#include "foundation/debuglog.h"
#include "foundation/text.h"  // Required for: str_char()
#include "formats/importmedia.h"  // Required for: KeepImportMedia()

namespace {

enum {
  kTableLinks,
  kTableImages,
  kTableTex,
  kTableMaterials,
  kTablePacked,
  kTableMTex,
  kTableExcluded,
  kTableGroups,
  kTablePositions
};

bool IsType(const char* a, const char* b) { return strcmp(a, b) == 0; }

// The text after the last "/" or "\".
std::string BaseName(const char* path) {
  const char* name = path;
  for (const char* s = path; *s; ++s)
    if (*s == '/' || *s == '\\') name = s + 1;
  return name;
}

// A deform group's bone: the decimal value of an empty or all-digit name, else the
// first bone of that name; -1 when none.
int GroupBone(const BLENDArmature& a, const char* name) {
  bool digits = true;
  for (const char* c = name; *c; ++c)
    if (*c < '0' || *c > '9') digits = false;
  if (digits) {
    long long v = 0;
    for (const char* c = name; *c && v <= 0x7FFFFFFF; ++c) v = v * 10 + (*c - '0');
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : (int)v;
  }
  for (int i = 0; i < a.boneCount; ++i)
    if (strcmp(a.bones[i].name, name) == 0) return i;
  return -1;
}

}  // namespace

void BLENDER::EmbeddedImageTest(const BLENDCHUNCK& c) {
  const unsigned char* d = c.data;
  const int n = c.length;
  int kind = -1;
  if (n >= 4 && memcmp(d + 1, "PNG", 3) == 0)
    kind = 1;
  else if (n >= 3 && memcmp(d, "DDS", 3) == 0)
    kind = 4;
  else if (n >= 2 && d[0] == 'B' && d[1] == 'M')
    kind = 3;
  else if (n >= 10 && memcmp(d + 6, "JFIF", 4) == 0)
    kind = 2;
  else if (n >= 2 && d[0] == 0 && d[1] == 0)
    kind = 0;
  if (kind < 0) return;
  if (packedImages.size() >= BLEND_TABLE) {
    TableFull(kTablePacked, "packed pictures");
    return;
  }
  packedImages.push_back(BLENDPackedImage{c.oldAddress, d, n, kind});
}

int BLENDER::getDefMat(uint64_t address) const {
  for (int i = 0; i < excludedCount; ++i)
    if (excludedImages[i] == address) return i;
  return 0;
}

int BLENDER::getImage(uint64_t address) const {
  for (int i = 0; i < imageCount; ++i)
    if (imageAddresses[i] == address) return i;
  return 0;
}

int BLENDER::getMat(uint64_t address) {
  const int i = getMatTest(address);
  if (i >= 0) return i;
  if (materialCount >= BLEND_TABLE) {
    TableFull(kTableMaterials, "materials");
    return 0;
  }
  materialAddresses.push_back(address);
  materialTextures.push_back(materialCount);
  return materialCount++;
}

int BLENDER::getMatTest(uint64_t address) const {
  for (int i = 0; i < materialCount; ++i)
    if (materialAddresses[i] == address) return i;
  return -1;
}

int BLENDER::getMTex(uint64_t address) const {
  for (int i = 0; i < mtexCount; ++i)
    if (mtexTable[i].mtexAddress == address) return i;
  return -1;
}

void BLENDER::MaterialTextureField() {
  mtexOffset = -1;
  const int s = WitchStruct("Material");
  if (s < 0) return;
  const BLENDStruct& st = structs[s];
  for (int f = 0; f < st.fieldCount; ++f)
    if (types[st.types[f]].name == "MTex") mtexOffset = st.offsets[f];
}

void BLENDER::LinkWalk() {
  for (int i = 0; i < chunkCount - 1; ++i) {
    current = chunks[i];
    int s;
    const char* type = BlockType(current, &s);
    if (IsType(type, "Link")) {
      if (linkCount < BLEND_LINKS)
        registerLink(current.oldAddress, ulValue(s, current.data, "*next"), ulValue(s, current.data, "*prev"));
      else
        TableFull(kTableLinks, "links");
    } else if (IsType(type, "Tex")) {
      const uint64_t ima = ulValue(s, current.data, "*ima");
      const int flag = sValue(s, current.data, "imaflag");
      if (ima && flag != 7 && flag != 2) {
        if (excludedCount < BLEND_TABLE) {
          excludedImages.push_back(ima);
          ++excludedCount;
        } else {
          TableFull(kTableExcluded, "excluded images");
        }
      }
      if (texCount < BLEND_TABLE) {
        texAddresses.push_back(current.oldAddress);
        ++texCount;
      } else {
        TableFull(kTableTex, "textures");
      }
    } else if (IsType(type, "MTex")) {
      if (mtexCount < BLEND_TABLE) {
        mtexTable.push_back(BLENDMTex{current.oldAddress, ulValue(s, current.data, "*tex")});
        ++mtexCount;
      } else {
        TableFull(kTableMTex, "MTex entries");
      }
    }
  }
}

void BLENDER::ImageWalk() {
  static const char* const kPatterns[5] = {"%s.tga", "%s.png", "%s.jpg", "%s.bmp", "%s.dds"};
  imageTextures.assign(BLEND_IMAGE_POSITIONS, 0);
  const int end = chunkCount - 1;  // the end block
  int k = 0;
  for (int i = 0; i < end; ++i) {
    current = chunks[i];
    int s;
    if (!IsType(BlockType(current, &s), "Image")) continue;
    const uint64_t address = current.oldAddress;
    const std::string fileName = BaseName(strValue(s, current.data, "name"));
    const bool slot = imageCount < BLEND_TEXTURE_NAMES;
    if (slot) {
      textureNames[imageCount] = fileName == "." || fileName == ".." ? std::string() : fileName;
      if ((int)imageAddresses.size() <= imageCount) imageAddresses.resize(imageCount + 1);
      imageAddresses[imageCount] = address;
    } else {
      TableFull(kTableImages, "images");
    }

    int j = i + 1;
    if (j < end && IsType(BlockType(chunks[j], nullptr), "ImagePackedFile")) ++j;
    bool excluded = false;
    for (int e = 0; e < excludedCount; ++e)
      if (excludedImages[e] == address) excluded = true;
    if (j < end && IsType(BlockType(chunks[j], nullptr), "PackedFile") && !excluded) {
      while (j < end && !IsType(BlockType(chunks[j], nullptr), "Link")) ++j;
      const BLENDPackedImage* found = nullptr;
      if (j < end)
        for (const BLENDPackedImage& p : packedImages)
          if (p.address == chunks[j].oldAddress) {
            found = &p;
            break;
          }
      if (found && slot) {
        std::string cut = fileName;
        const int dot = str_char(cut.c_str(), '.');
        if (dot >= 0) cut.resize(dot);
        if (cut.empty()) {
          Logg("blend", "packed picture without a name not written");
        } else {
          char name[BLEND_PATH_CHARS + 8];
          snprintf(name, sizeof name, kPatterns[found->kind], cut.c_str());
          textureNames[imageCount] = name;
          if (keepPictures) keptPictures[imageCount] = KeepImportMedia(name, found->data, (size_t)found->length);
        }
      } else if (!found) {
        report += "missing: '" + fileName + "'\n";
      }
    }
    if (k < BLEND_IMAGE_POSITIONS)
      imageTextures[k] = slot ? imageCount : 0;
    else
      TableFull(kTablePositions, "image positions");
    if (!excluded && slot) ++imageCount;
    ++k;
    // The walk goes on after the last block read.
    i = j < end ? j : end;
  }
}

void BLENDER::MaterialWalk() {
  const int end = chunkCount - 1;
  for (int i = 0; i < end; ++i) {
    current = chunks[i];
    int s;
    const char* type = BlockType(current, &s);
    const unsigned char* d = current.data;
    if (IsType(type, "Material")) {
      const int n = materialCount;
      if (n >= BLEND_TABLE) {
        TableFull(kTableMaterials, "materials");
        continue;
      }
      int texture = n;
      uint64_t mtex = 0;
      if (mtexOffset >= 0 && mtexOffset + pointerSize <= structs[s].size && mtexOffset + pointerSize <= current.length)
        mtex = pcnv(d + mtexOffset);
      if (mtex && (n >= BLEND_TEXTURE_NAMES || textureNames[n].empty())) {
        const int m = getMTex(mtex);
        if (m >= 0) {
          const uint64_t tex = mtexTable[m].texAddress;
          for (int t = 0; t < texCount; ++t)
            if (texAddresses[t] == tex) {
              if (t < BLEND_IMAGE_POSITIONS) texture = imageTextures[t];
              break;
            }
        }
      }
      materialTextures.push_back(texture);
      materialAddresses.push_back(current.oldAddress);
      materialCount = n + 1;
    } else if (IsType(type, "bArmature")) {
      if (!armature && armatureBlocks == 0) {
        armature.reset(new BLENDArmature);
        armature->activeBoneAddress = ulValue(s, d, "*act_bone");
      }
      ++armatureBlocks;
    } else if (IsType(type, "ArmatureModifierData")) {
      if (armature) armature->objectAddress = ulValue(s, d, "*object");
    } else if (IsType(type, "bDeformGroup")) {
      if (!armature) continue;
      const int b = GroupBone(*armature, strValue(s, d, "name"));
      // A group naming a bone not read is ignored.
      if (b >= 0 && b < armature->boneCount) armature->bones[b].deforms = 1;
      groupsSeen = 1;
    } else if (IsType(type, "Bone")) {
      if (!armature) continue;
      BLENDBone bone = {};
      strncpy(bone.name, strValue(s, d, "name"), sizeof bone.name - 1);
      bone.address = current.oldAddress;
      bone.parentAddress = ulValue(s, d, "*parent");
      bone.parent = -1;
      bone.armHead = VectorValue(s, d, "arm_head[3]");
      armature->bones.push_back(bone);
      if (++armature->boneCount > BLEND_BONES_KEPT) {
        Logg("blend", "armature of more than 256 bones dropped");
        armature.reset();
      }
    }
  }
}

void BLENDER::TrimLeadingBones() {
  if (!armature || groupsSeen != 1) return;
  BLENDArmature& a = *armature;
  const int n = a.boneCount;
  int s = 1;
  int active = -1;
  for (int i = 0; i < n; ++i)
    if (a.bones[i].address == a.activeBoneAddress) {
      active = i;
      break;
    }
  if (active >= 2) {
    for (int i = 1; i < active; ++i)
      if (a.bones[i].deforms) return;
    s = active;
  }
  if (s >= n || a.bones[s].deforms) return;
  int T = n - 1;
  for (int i = s + 1; i < n; ++i)
    if (a.bones[i].deforms) {
      T = i - 1;
      break;
    }
  if (T < 2) return;
  a.bones.erase(a.bones.begin(), a.bones.begin() + (T - 1));
  a.boneCount -= T - 1;
}

void BLENDArmature::recurs(int depth, int bone) {
  if (maxDepth < depth) maxDepth = depth;
  if (depth >= boneCount) return;
  for (int i = 0; i < boneCount; ++i)
    if (bones[i].parent == bone) recurs(depth + 1, i);
}

void BLENDArmature::calcptrs() {
  CMatrix R;
  R.Id();
  R.Rotation(-rotation.x, -rotation.y, -rotation.z);
  const CVector h0 = boneCount > 0 ? bones[0].armHead : CVector{0, 0, 0};
  const float d = CVector{h0.x - offset.x, h0.y - offset.y, h0.z - offset.z}.Norme();
  offset.Init(0, 0, 0);
  if (d < SMALLF) offset = meshLocation;
  activeIndex = -1;
  for (int i = 0; i < boneCount; ++i)
    if (bones[i].address == activeBoneAddress) {
      activeIndex = i;
      break;
    }
  rootIndex = activeIndex;
  for (int i = 0; i < boneCount; ++i) {
    BLENDBone& b = bones[i];
    b.parent = -1;
    for (int j = 0; j < boneCount; ++j)
      if (bones[j].address == b.parentAddress) {
        b.parent = j;
        break;
      }
    const CVector& h = b.armHead;
    const float* r = R.m;
    b.pivot.Init((r[0] * h.x + r[4] * h.y + r[8] * h.z + r[12]) * scale.x + meshLocation.x - offset.x,
                 (r[1] * h.x + r[5] * h.y + r[9] * h.z + r[13]) * scale.y + meshLocation.y - offset.y,
                 (r[2] * h.x + r[6] * h.y + r[10] * h.z + r[14]) * scale.z + meshLocation.z - offset.z);
  }
  // A parent link that closes a loop is cut where the loop is found.
  for (int i = 0; i < boneCount; ++i) {
    int p = bones[i].parent, steps = 0;
    while (p >= 0 && p != i && steps <= boneCount) p = bones[p].parent, ++steps;
    if (p == i || steps > boneCount) bones[i].parent = -1;
  }
  for (int i = 0; i < boneCount; ++i) bones[i].parentBone = bones[i].parent >= 0 ? &bones[bones[i].parent] : nullptr;
  int best = 0, bestIndex = -1;
  for (int j = 0; j < boneCount; ++j) {
    maxDepth = 0;
    recurs(0, j);
    if (maxDepth > best) best = maxDepth, bestIndex = j;
  }
  if (bestIndex >= 0) rootIndex = bestIndex;
  root = rootIndex >= 0 && rootIndex < boneCount ? &bones[rootIndex] : nullptr;
}
