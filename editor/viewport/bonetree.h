// The bone tree of the selected object: its nodes and links.
#pragma once

class CNode;
class CTree;

void DrawNode(CTree* tree, CNode* node, float size);
