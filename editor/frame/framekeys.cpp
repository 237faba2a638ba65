// framekeys
