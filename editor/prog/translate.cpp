#include "editor/prog/translate.h"

#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT
#include "mesh/volumes/scene/formulas.h"  // Required for: the formula built-ins
#include "mesh/volumes/scene/interior.h"  // Required for: Scene, World and Added
#include "net/netscript.h"                 // Required for: the networking built-ins
#include "net/pack.h"                      // Required for: the object packing built-ins
#include "scene/anim.h"             // Required for: Anim
#include "scene/qel.h"              // Required for: Scene
#include "scene/savestate.h"        // Required for: PARAMETER_1 to PARAMETER_4
#include "script/registrystubs.h"
#include "scriptapi/meshes/buffers.h"    // Required for: the vertex-buffer, key and matrix built-ins
#include "scriptapi/meshes/current.h"    // Required for: the script-made objects
#include "scriptapi/meshes/meshedit.h"   // Required for: the mesh access built-ins
#include "scriptapi/meshes/outline.h"    // Required for: the outline objects
#include "scriptapi/meshes/relax.h"      // Required for: the relaxation built-ins
#include "scriptapi/meshes/surfacesscript.h"  // Required for: the iso-surfaces of script functions
#include "scriptapi/modelling/brush.h"      // Required for: the brush built-ins
#include "scriptapi/modelling/forms.h"      // Required for: the form built-ins
#include "scriptapi/modelling/metaballs.h"  // Required for: the metaball built-ins
#include "scriptapi/modelling/volumes.h"    // Required for: the volume built-ins
#include "scriptapi/data/files.h"           // Required for: the file table and file built-ins
#include "scriptapi/data/folders.h"         // Required for: the folder built-ins and play control
#include "scriptapi/data/linkedlists.h"     // Required for: the linked-list arrays and their files
#include "scriptapi/data/machinestate.h"    // Required for: the machine-state files
#include "scriptapi/data/savefiles.h"       // Required for: the clone-data files
#include "scriptapi/data/sceneheader.h"     // Required for: the scene header queries
#include "scriptapi/data/calls.h"           // Required for: the calls into secondary scenes
#include "scriptapi/data/clones.h"          // Required for: the clones and bump maps of secondary scenes
#include "scriptapi/data/draws.h"           // Required for: drawing secondary scenes
#include "scriptapi/data/loads.h"           // Required for: the secondary-scene loads
#include "scriptapi/data/running.h"         // Required for: running secondary and class scenes
#include "scriptapi/data/scenes.h"          // Required for: the secondary-scene slots
#include "scriptapi/data/shared.h"          // Required for: the shared values, structure copies, zlib
#include "scriptapi/data/strings.h"         // Required for: the text built-ins
#include "scriptapi/data/dictionaries.h"    // Required for: the dictionaries
#include "scriptapi/data/console.h"         // Required for: the text console
#include "scriptapi/data/quaternions.h"     // Required for: the quaternions
#include "scriptapi/data/memory.h"          // Required for: the variables reached by number
#include "scriptapi/data/sorting.h"         // Required for: the array sorts and shuffles
#include "scriptapi/data/floodfill.h"       // Required for: the flood fills
#include "scriptapi/data/pathgraph.h"       // Required for: the path graph
#include "scriptapi/data/pads.h"            // Required for: the virtual pads
#include "scriptapi/data/platform.h"        // Required for: the platform queries and traces
#include "scriptapi/data/genscript.h"       // Required for: the collected command lines
#include "scriptapi/data/switching.h"       // Required for: the scene switching and stop requests
#include "scriptapi/data/threads.h"         // Required for: the script threads
#include "scriptapi/data/searches.h"        // Required for: the recursive and alpha-beta searches
#include "scriptapi/data/objectjobs.h"      // Required for: the object jobs and methods
#include "scriptapi/objects/actualclone.h"  // Required for: the clone being drawn, distances
#include "scriptapi/objects/bonekeys.h"    // Required for: the bone-tree keys and motion set-up
#include "scriptapi/objects/bonephysics.h"  // Required for: the physics-driven bone trees
#include "scriptapi/objects/bones.h"       // Required for: the bone queries of world objects
#include "scriptapi/objects/bounds.h"      // Required for: the bounds and plane built-ins
#include "scriptapi/objects/clonebones.h"  // Required for: the bone queries of clones
#include "scriptapi/objects/facequads.h"   // Required for: the quads on object faces
#include "scriptapi/objects/mapping.h"     // Required for: the mapping and mesh built-ins
#include "scriptapi/objects/placement.h"   // Required for: the placement built-ins
#include "scriptapi/objects/projection.h"  // Required for: the projection, closeness and angle queries
#include "scriptapi/objects/props.h"       // Required for: the tree props
#include "scriptapi/objects/rulelines.h"   // Required for: the rule-line built-ins
#include "scriptapi/objects/sortkeys.h"    // Required for: bubbleSort
#include "scriptapi/objects/tags.h"        // Required for: the tag, name and visibility queries
#include "scriptapi/objects/transfers.h"   // Required for: the copies between scenes
#include "scriptapi/physics/physics.h"     // Required for: the physics built-ins
#include "scriptapi/physics/collision/collision.h"  // Required for: the collision and geometry queries
#include "scriptapi/world/world.h"         // Required for: the world built-ins
#include "scriptapi/media/media.h"         // Required for: the interface built-ins
#include "scriptapi/strokes/strokes.h"     // Required for: the stroke built-ins
#include "scriptapi/strokes/shapes.h"      // Required for: the drawn-shape recognition
#include "scriptapi/strokes/characters.h"  // Required for: the character recognition
#include "script/registryvars.h"

// Constant rows only: the table is complete before any code runs.
const TranslationVars Translate[REGISTRY_SIZE] = {
    REG_FULL_ZERO
#define REG_VAR REG_FULL_VAR
#include "script/registry_variables.def"
#undef REG_VAR
    REG_FULL_END
#define REG_FN REG_FULL_FN
#include "script/registry_functions.def"
#undef REG_FN
    REG_FULL_END
};
