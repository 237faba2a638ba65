// undomoves
