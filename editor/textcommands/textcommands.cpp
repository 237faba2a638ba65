// textcommands
