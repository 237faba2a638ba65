// seleffects
