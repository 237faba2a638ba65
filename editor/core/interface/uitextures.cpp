// uitextures
