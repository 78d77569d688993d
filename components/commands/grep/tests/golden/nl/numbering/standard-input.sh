#@ input: "x\ny\n"
nl
