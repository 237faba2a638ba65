#!/usr/bin/python3
# Seeds of the formula_surface harness: formulas (a zero byte, then their
# declarations) of spheres, a torus, periodic and stepped surfaces, rand,
# non-finite values, declared globals and functions, the scene tests, and
# texture scripts (no zero byte) with Color and Bump over the image functions.
# Run: /usr/bin/python3 make_formula_surface_corpus.py
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "formula_surface")

FORMULAS = {
    "sphere": ("x*x+y*y+z*z-15", ""),
    "torus": ("(pow(x*x+z*z,0.5)-3)*(pow(x*x+z*z,0.5)-3)+y*y", ""),
    "periodic": ("cos(x/4)+cos(y/4)*sin(z/4)+1", ""),
    "steps": ("square(x/8)+triangular(y/5)+sup(z,1)+dirac(x,2,3)", ""),
    "rand": ("x*x+y*y+z*z+rand(5)-20", ""),
    "nonfinite": ("log(x)+inv(y)+0*log(0-z)", ""),
    "declared": ("g(x)+k*y", "float k;\nfloat g(float a)\n{\nif (a>0)\n{\nreturn a*a;\n}\nreturn 0-a;\n}\n"),
    "recursive": ("h(3)+x", "float h(int n)\n{\nif (n>0)\n{\nreturn h(n-1)+1;\n}\nreturn 0;\n}\n"),
    "scene": ("Scene(x,y,z)+World(x,y,z,0)+Added(x,y,z,1)", ""),
    "builtins": ("clamp(x,0,1)+mod(y,3)+fact(4)+exp(z/8)+abs(x)+floor(y)+fract(z)+sat(x,2)+tanh(y)+sinh(z/8)"
                 "+cosh(x/8)+interval(x,0,2)+inf(y,1)+PI", ""),
    "bad": ("x*(y+", "float g(float a)\n{\nreturn (a;\n}\n"),
}

TEXTURES = {
    "red": "int Color()\n{\nreturn rgb(255,0,0);\n}\nint Bump()\n{\nreturn 0;\n}\n",
    "alpha": "int Color()\n{\nsetAlpha(128);\nreturn rgb(x*100,y*100,z*100);\n}\nint Bump()\n{\nreturn 300;\n}\n",
    "images": "int Color()\n{\nreturn rgb(textureR(u,v),textureG(u,v),textureB(u,v))+textureA(u,v);\n}\n"
              "int Bump()\n{\nreturn bump(u*4,v*4);\n}\n",
    "slots": "int Color()\n{\nreturn textureRnt(0,u,v)+texture3DG(1,x,y,z);\n}\nint Bump()\n{\nreturn bumpnt(0,u,v);\n}\n",
    "bad": "int Color()\n{\nreturn rgb(255,0,;\n}\n",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (formula, declarations) in FORMULAS.items():
        with open(os.path.join(OUT, "formula_" + name), "wb") as f:
            f.write(formula.encode() + b"\0" + declarations.encode())
    for name, script in TEXTURES.items():
        with open(os.path.join(OUT, "texture_" + name), "wb") as f:
            f.write(script.encode())


if __name__ == "__main__":
    main()
