// Server discovery: the announcer's and the listener's datagrams and thread.
