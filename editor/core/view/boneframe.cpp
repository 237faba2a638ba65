// boneframe
