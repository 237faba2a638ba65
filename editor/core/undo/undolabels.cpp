// undolabels
