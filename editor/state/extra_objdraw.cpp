// The object drawing's state: the hovered table and bone node, and the bone colours.
#include "editor/state/extra_objdraw.h"

int STATE_TOGGLE_ADDED = 0;
int SELECTIONNODE_TEMP = -1;
int SELECTIONNODE_TEMP_BLUE = -1;

const float nodescolors[NODES_COLOURS][3] = {
    {0, 0.75f, 0.35f}, {0, 0.9f, 0.65f},  {0.35f, 0, 1},     {0, 0.4f, 0.75f},  {0, 0, 0.5f},
    {1, 0.3f, 0},      {0.75f, 0, 0.4f},  {0.5f, 0, 0.2f},   {1, 0.5f, 0},      {0, 1, 0.3f},
    {0, 0.5f, 0.5f},   {0.3f, 0.75f, 0},  {1, 0, 1},         {1, 0.4f, 0.5f},   {1, 0.7f, 1},
    {1, 0.2f, 1},      {0.3f, 1, 0.5f},   {0.8f, 1, 0.5f},   {1, 0.5f, 0.5f},   {0.7f, 0.5f, 0.5f},
    {0.5f, 0.7f, 1},   {0.5f, 1, 0.7f},   {0.5f, 0.7f, 0.5f}, {0.3f, 0.8f, 0.8f},
};
