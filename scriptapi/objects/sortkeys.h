// Sorting a script's index array by its key array, largest key first.
#pragma once

class Program;
struct Variable;

int script_bubble_sort(Variable* args, Program* program);
