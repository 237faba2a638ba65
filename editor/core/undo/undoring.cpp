// undoring
